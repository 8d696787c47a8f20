#include "Modules/Network/HTTPClient/HTTPRequestParser.h"

#include "Components/TextPatterns/TextLines.h"
#include "Extensions/StringExtensions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>

QString http_method::rawValue(HTTPMethod method)
{
    switch (method) {
    case HTTPMethod::GET: return QStringLiteral("GET");
    case HTTPMethod::POST: return QStringLiteral("POST");
    case HTTPMethod::PUT: return QStringLiteral("PUT");
    case HTTPMethod::DELETE: return QStringLiteral("DELETE");
    case HTTPMethod::PATCH: return QStringLiteral("PATCH");
    case HTTPMethod::HEAD: return QStringLiteral("HEAD");
    case HTTPMethod::OPTIONS: return QStringLiteral("OPTIONS");
    }
    return {};
}

const QList<HTTPMethod> &http_method::allCases()
{
    static const QList<HTTPMethod> cases {HTTPMethod::GET,   HTTPMethod::POST, HTTPMethod::PUT,
                                          HTTPMethod::DELETE, HTTPMethod::PATCH, HTTPMethod::HEAD,
                                          HTTPMethod::OPTIONS};
    return cases;
}

std::optional<HTTPMethod> http_method::fromRawValue(QStringView text)
{
    for (const HTTPMethod method : allCases())
        if (text == rawValue(method))
            return method;
    return std::nullopt;
}

namespace {

// Not a response reference: JSON values written back as text.
std::optional<QString> stringValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e21)
            return QString::number(number, 'f', 0);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

// An optional sign and digits.
std::optional<qint64> arrayIndex(const QString &step)
{
    QStringView digits(step);
    bool negative = false;
    if (digits.startsWith(u'+') || digits.startsWith(u'-')) {
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

} // namespace

QList<QStringView> HTTPRequestParser::splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (!TextLines::isNewline(c))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

QStringView HTTPRequestParser::trimmed(QStringView line)
{
    return TextLines::trimmed(line);
}

std::optional<HTTPMethod> HTTPRequestParser::requestLineMethod(QStringView trimmedLine)
{
    for (const HTTPMethod method : http_method::allCases()) {
        const QString name = http_method::rawValue(method);
        if (trimmedLine.size() > name.size() && trimmedLine.startsWith(name)
            && trimmedLine[name.size()] == u' ')
            return method;
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> HTTPRequestParser::extractVariable(QStringView line)
{
    if (!line.startsWith(u'@'))
        return std::nullopt;
    const QStringView rest = line.mid(1);
    const qsizetype equals = rest.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QStringView name = trimmed(rest.left(equals));
    if (name.isEmpty())
        return std::nullopt;
    return std::pair {name.toString(), trimmed(rest.mid(equals + 1)).toString()};
}

std::optional<QString> HTTPRequestParser::extractRequestName(QStringView line)
{
    if (!line.startsWith(u'#'))
        return std::nullopt;
    const QStringView rest = trimmed(line.mid(1));
    if (!rest.startsWith(u"@name"))
        return std::nullopt;
    const QStringView name = trimmed(rest.mid(5));
    if (name.isEmpty())
        return std::nullopt;
    return name.toString();
}

QList<HTTPRequest> HTTPRequestParser::parse(const QString &text,
                                            const ResponseCache &responseCache,
                                            const Variables &envVariables)
{
    const QList<QStringView> lines = splitLines(text);
    QList<HTTPRequest> requests;
    Variables variables = envVariables;
    std::optional<QString> pendingName;

    qsizetype i = 0;
    const qsizetype count = lines.size();
    while (i < count) {
        const QStringView line = trimmed(lines[i]);
        if (const auto variable = extractVariable(line)) {
            variables.insert(variable->first, variable->second);
            ++i;
            continue;
        }
        if (const auto name = extractRequestName(line)) {
            pendingName = *name;
            ++i;
            continue;
        }
        if (line.startsWith(u'#')) {
            ++i;
            continue;
        }
        const std::optional<HTTPMethod> method = requestLineMethod(line);
        if (!method) {
            ++i;
            continue;
        }

        HTTPRequest request;
        request.method = *method;
        request.lineNumber = int(i + 1);
        const QList<QStringView> pieces = line.split(u' ', Qt::SkipEmptyParts);
        QString url = pieces.size() > 1 ? pieces[1].toString() : QString();
        ++i;
        while (i < count && lines[i].startsWith(u'\t')) {
            url += trimmed(lines[i].mid(1));
            ++i;
        }

        QMap<QString, QString> rawHeaders;
        QStringList bodyLines;
        bool inBody = false;
        for (; i < count; ++i) {
            const QStringView current = trimmed(lines[i]);
            if (current.startsWith(u"###") || requestLineMethod(current))
                break;
            if (!inBody) {
                if (current.isEmpty()) {
                    inBody = true;
                    continue;
                }
                const qsizetype colon = current.indexOf(u':');
                if (colon >= 0)
                    rawHeaders.insert(trimmed(current.left(colon)).toString(),
                                      trimmed(current.mid(colon + 1)).toString());
                continue;
            }
            if (!current.isEmpty())
                bodyLines.append(lines[i].toString());
        }

        request.url = substituteVariables(url, variables, responseCache, 0);
        for (auto header = rawHeaders.cbegin(); header != rawHeaders.cend(); ++header)
            request.headers.insert(header.key(),
                                   substituteVariables(header.value(), variables, responseCache, 0));
        if (!bodyLines.isEmpty())
            request.body = substituteVariables(bodyLines.join(u'\n'), variables, responseCache, 0);
        request.name = pendingName;
        pendingName.reset();
        requests.append(std::move(request));
    }
    return requests;
}

QString HTTPRequestParser::substituteVariables(const QString &text, const Variables &variables,
                                               const ResponseCache &responseCache, int depth)
{
    if (depth > 9)
        return text;
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{([^}]+)\\}\\}"));
    QList<QRegularExpressionMatch> matches;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        matches.append(it.next());
    if (matches.isEmpty())
        return text;
    QString result = text;
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString name = match->captured(1);
        std::optional<QString> value;
        if (name.contains(u'.')) {
            value = resolveResponseReference(name, responseCache);
        } else if (const auto found = variables.constFind(name); found != variables.constEnd()) {
            value = substituteVariables(*found, variables, responseCache, depth + 1);
        }
        if (value)
            result.replace(match->capturedStart(), match->capturedLength(), *value);
    }
    return result;
}

std::optional<QString> HTTPRequestParser::resolveResponseReference(const QString &name,
                                                                   const ResponseCache &cache)
{
    const QStringList pieces = name.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() < 3 || pieces[1] != u"response")
        return std::nullopt;
    const auto found = cache.constFind(pieces[0]);
    if (found == cache.constEnd())
        return std::nullopt;
    const HTTPResponse &response = *found;
    const QString &part = pieces[2];
    if (part == u"statusCode")
        return QString::number(response.statusCode);
    if (part == u"statusMessage")
        return response.statusMessage;
    if (part == u"headers" || part == u"cookies") {
        if (pieces.size() < 4)
            return std::nullopt;
        const QMap<QString, QString> &map = part == u"headers" ? response.headers : response.cookies;
        const auto value = map.constFind(pieces[3]);
        if (value == map.constEnd())
            return std::nullopt;
        return *value;
    }
    if (part == u"body")
        return extractFromJSON(response.body, pieces.mid(3));
    return std::nullopt;
}

std::optional<QString> HTTPRequestParser::extractFromJSON(const std::optional<QByteArray> &body,
                                                          const QStringList &path)
{
    if (!body)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(*body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    if (path.isEmpty()) {
        // Key order as the server sent it: the validated text re-indented, not re-serialised.
        const std::optional<QString> text = StringExtensions::decodeUtf8(*body);
        if (!text)
            return std::nullopt;
        return StringExtensions::formattedJSON(text->trimmed());
    }
    QJsonValue current = document.isObject() ? QJsonValue(document.object())
                                             : QJsonValue(document.array());
    for (const QString &step : path) {
        if (current.isObject()) {
            const QJsonObject object = current.toObject();
            const auto member = object.constFind(step);
            if (member == object.constEnd())
                return std::nullopt;
            current = *member;
        } else if (current.isArray()) {
            const QJsonArray array = current.toArray();
            const std::optional<qint64> index = arrayIndex(step);
            if (!index || *index < 0 || *index >= array.size())
                return std::nullopt;
            current = array.at(*index);
        } else {
            return std::nullopt;
        }
    }
    return stringValue(current);
}
