#include "Modules/Network/IndexNow/SitemapDocument.h"

#include <QRandomGenerator>
#include <QXmlStreamReader>

#include <array>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number written by COUNT digits at POS, or -1 when any of them is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (!isDigit(c))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool isTrimmable(QChar c)
{
    // Whitespace and newlines, as the sitemap's writers use them around an address.
    return c.isSpace() || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QUuid newSitemapRowID()
{
    thread_local QRandomGenerator64 generator = [] {
        std::array<quint32, 8> seed {};
        QRandomGenerator::system()->fillRange(seed.data(), seed.size());
        return QRandomGenerator64(seed.data(), seed.size());
    }();
    std::array<quint64, 2> bits {generator.generate(), generator.generate()};
    QByteArray bytes(reinterpret_cast<const char *>(bits.data()), 16);
    bytes[6] = char((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes);
}

std::optional<QDateTime> parseSitemapDate(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss.f+ then Z or ±HH:MM
    if (text.size() < 21)
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-') || text[10] != QLatin1Char('T')
        || text[13] != QLatin1Char(':') || text[16] != QLatin1Char(':')
        || text[19] != QLatin1Char('.'))
        return std::nullopt;
    qsizetype pos = 20;
    int milliseconds = 0;
    int fractionDigits = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        if (fractionDigits < 3)
            milliseconds = milliseconds * 10 + (text[pos].unicode() - '0');
        ++fractionDigits;
        ++pos;
    }
    if (fractionDigits == 0 || fractionDigits > 9)
        return std::nullopt;
    for (int i = fractionDigits; i < 3; ++i)
        milliseconds *= 10;

    int offsetSeconds = 0;
    if (pos < text.size() && text[pos] == QLatin1Char('Z')) {
        ++pos;
    } else if (pos < text.size()
               && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        const int sign = text[pos] == QLatin1Char('-') ? -1 : 1;
        const int offsetHours = digits(text, pos + 1, 2);
        const int offsetMinutes = digits(text, pos + 4, 2);
        if (offsetHours < 0 || offsetMinutes < 0 || text[pos + 3] != QLatin1Char(':')
            || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDateTime local(date, QTime(hour, minute, second, milliseconds), Qt::OffsetFromUTC,
                          offsetSeconds);
    if (!local.isValid())
        return std::nullopt;
    return local.toUTC();
}

SitemapDocument parseSitemapDocument(const QByteArray &body, qsizetype maxRows)
{
    SitemapDocument document;
    QXmlStreamReader reader(body);
    reader.setNamespaceProcessing(false);

    // The element last opened: it is not cleared when an element closes, so text after a
    // closing "loc" joins the address and trimming removes it.
    QString currentElement;
    QString currentURL;
    QString currentLastModString;
    std::optional<QDateTime> currentLastModified;
    bool isSitemapIndex = false;
    QList<SitemapURL> urls;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            currentElement = reader.qualifiedName().toString();
            if (currentElement == u"sitemapindex")
                isSitemapIndex = true;
            if (currentElement == u"url" || currentElement == u"sitemap") {
                currentURL.clear();
                currentLastModString.clear();
                currentLastModified.reset();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                break;
            if (currentElement == u"loc")
                currentURL += reader.text();
            else if (currentElement == u"lastmod")
                currentLastModString += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"lastmod") {
                if (auto date = parseSitemapDate(trimmed(currentLastModString)))
                    currentLastModified = date;
            } else if (name == u"url") {
                if (urls.size() >= maxRows) {
                    document.truncated = true;
                    break;
                }
                SitemapURL row;
                row.url = trimmed(currentURL);
                row.lastModified = currentLastModified;
                urls.append(std::move(row));
            } else if (name == u"sitemap" && isSitemapIndex) {
                document.childSitemaps.append(trimmed(currentURL));
            }
            break;
        }
        default:
            break;
        }
        if (document.truncated)
            break;
    }
    if (reader.hasError() && !document.truncated) {
        QString description = reader.errorString();
        if (description.isEmpty())
            description = QStringLiteral("The sitemap could not be parsed.");
        document.parseError = QStringLiteral("%1 (line %2, column %3)")
                                  .arg(description)
                                  .arg(reader.lineNumber())
                                  .arg(reader.columnNumber());
        return document;
    }
    document.urls = std::move(urls);
    return document;
}
