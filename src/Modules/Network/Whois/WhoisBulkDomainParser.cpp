#include "Modules/Network/Whois/WhoisBulkDomainParser.h"

#include "Platform/URLComponents.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

bool isSeparator(QChar c)
{
    return c.isSpace() || c == QLatin1Char(',') || c == QLatin1Char(';');
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// User-perceived characters; for ASCII that is the length.
qsizetype characterCount(QStringView text)
{
    if (isAscii(text))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool validLabel(QStringView label)
{
    if (label.isEmpty() || characterCount(label) > 63)
        return false;
    if (label.front() == QLatin1Char('-') || label.back() == QLatin1Char('-'))
        return false;
    for (qsizetype i = 0; i < label.size(); ++i) {
        char32_t c = label[i].unicode();
        if (label[i].isHighSurrogate() && i + 1 < label.size() && label[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(label[i], label[i + 1]);
            ++i;
        }
        if (c == U'-')
            continue;
        const QChar::Category category = QChar::category(c);
        const bool letter = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
        const bool number = category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other;
        if (!letter && !number)
            return false;
    }
    return true;
}

} // namespace

namespace WhoisBulkDomainParser {

QString normalize(const QString &entry)
{
    const QString trimmed = entry.trimmed();
    QString candidate;
    bool fromURL = false;
    // Only a text with a scheme (so with ":") can be a URL with a host.
    if (trimmed.contains(QLatin1Char(':'))) {
        if (const auto url = URLComponents::fromString(trimmed)) {
            if (url->scheme() && url->host()) {
                candidate = *url->host();
                fromURL = true;
            }
        }
    }
    if (!fromURL) {
        const QStringView view(trimmed);
        qsizetype start = 0;
        while (start < view.size() && view[start] == QLatin1Char('/'))
            ++start;
        if (start == view.size()) {
            candidate = trimmed;
        } else {
            const qsizetype slash = view.indexOf(QLatin1Char('/'), start);
            candidate = view.mid(start, slash < 0 ? -1 : slash - start).toString();
        }
    }
    qsizetype begin = 0;
    qsizetype end = candidate.size();
    while (begin < end && candidate[begin] == QLatin1Char('.'))
        ++begin;
    while (end > begin && candidate[end - 1] == QLatin1Char('.'))
        --end;
    return candidate.mid(begin, end - begin).toLower();
}

bool isValid(const QString &value)
{
    if (characterCount(value) > 253 || !value.contains(QLatin1Char('.')))
        return false;
    for (QStringView label : QStringView(value).split(QLatin1Char('.')))
        if (!validLabel(label))
            return false;
    return true;
}

QList<ParsedWhoisDomain> parse(const QString &text)
{
    QList<ParsedWhoisDomain> parsed;
    QSet<QString> seen;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && isSeparator(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < size && !isSeparator(text[i]))
            ++i;
        if (i == start)
            continue;
        QString value = normalize(text.mid(start, i - start));
        if (value.isEmpty() || seen.contains(value))
            continue;
        seen.insert(value);
        const bool valid = isValid(value);
        parsed.append({std::move(value), valid});
    }
    return parsed;
}

} // namespace WhoisBulkDomainParser
