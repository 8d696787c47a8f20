#include "Modules/Network/Whois/WhoisBulkDomainParser.h"

#include "Platform/URLComponents.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <array>

namespace {

constexpr std::array<bool, 128> kASCIISeparators = [] {
    std::array<bool, 128> table {};
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r', ',', ';'})
        table[size_t(c)] = true;
    return table;
}();

inline bool isSeparator(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) [[likely]]
        return kASCIISeparators[u];
    return c.isSpace();
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Whether TEXT has more than LIMIT user-perceived characters. Their count is never above the
// number of UTF-16 units, so only long non-ASCII texts are counted.
bool longerThan(QStringView text, qsizetype limit)
{
    if (text.size() <= limit || isAscii(text))
        return text.size() > limit;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count > limit;
}

bool validLabel(QStringView label)
{
    if (label.isEmpty() || longerThan(label, 63))
        return false;
    if (label.front() == QLatin1Char('-') || label.back() == QLatin1Char('-'))
        return false;
    for (qsizetype i = 0; i < label.size(); ++i) {
        char32_t c = label[i].unicode();
        if (c < 0x80) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                  || c == '-'))
                return false;
            continue;
        }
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

namespace {

// The normalised form of an already trimmed entry, in one new string.
QString normalizedEntry(QStringView trimmed)
{
    QStringView candidate;
    QString host;
    // Only a text with a scheme followed by "//" can be a URL with a host.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon > 0 && trimmed.mid(colon + 1).startsWith(QLatin1String("//"))) {
        if (const auto url = URLComponents::fromString(trimmed)) {
            if (url->scheme() && url->host()) {
                host = *url->host();
                candidate = host;
            }
        }
    }
    if (candidate.isNull()) {
        qsizetype begin = 0;
        while (begin < trimmed.size() && trimmed[begin] == QLatin1Char('/'))
            ++begin;
        if (begin == trimmed.size()) {
            candidate = trimmed;
        } else {
            const qsizetype slash = trimmed.indexOf(QLatin1Char('/'), begin);
            candidate = trimmed.mid(begin, slash < 0 ? -1 : slash - begin);
        }
    }
    qsizetype begin = 0;
    qsizetype end = candidate.size();
    while (begin < end && candidate[begin] == QLatin1Char('.'))
        ++begin;
    while (end > begin && candidate[end - 1] == QLatin1Char('.'))
        --end;
    candidate = candidate.mid(begin, end - begin);
    // Most lists are already lower-case ASCII: one copy and no case mapping for them.
    for (QChar c : candidate)
        if (c.unicode() >= 0x80 || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return candidate.toString().toLower();
    return candidate.toString();
}

} // namespace

namespace WhoisBulkDomainParser {

QString normalize(const QString &entry)
{
    return normalizedEntry(QStringView(entry).trimmed());
}

bool isValid(const QString &value)
{
    if (longerThan(value, 253) || !value.contains(QLatin1Char('.')))
        return false;
    const QStringView view(value);
    qsizetype start = 0;
    while (true) {
        const qsizetype dot = view.indexOf(QLatin1Char('.'), start);
        if (!validLabel(view.mid(start, dot < 0 ? -1 : dot - start)))
            return false;
        if (dot < 0)
            return true;
        start = dot + 1;
    }
}

QList<ParsedWhoisDomain> parse(const QString &text)
{
    QList<ParsedWhoisDomain> parsed;
    QSet<QString> seen;
    const qsizetype size = text.size();
    // A pasted list averages well over 16 characters an entry.
    parsed.reserve(size / 16 + 1);
    seen.reserve(size / 16 + 1);
    qsizetype i = 0;
    while (i < size) {
        while (i < size && isSeparator(text[i]))
            ++i;
        const qsizetype start = i;
        while (i < size && !isSeparator(text[i]))
            ++i;
        if (i == start)
            continue;
        // Pieces hold no white space, so there is nothing to trim.
        QString value = normalizedEntry(QStringView(text).mid(start, i - start));
        const qsizetype before = seen.size();
        if (value.isEmpty() || (seen.insert(value), seen.size() == before))
            continue;
        const bool valid = isValid(value);
        parsed.append({std::move(value), valid});
    }
    return parsed;
}

} // namespace WhoisBulkDomainParser
