#include "Extensions/JSONValueWriter.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace JSONValueWriter {

namespace {

constexpr char16_t hexDigits[] = u"0123456789abcdef";

void writeString(const QString &text, QString &out)
{
    out.append(u'"');
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'"': out.append(u"\\\""); break;
        case u'\\': out.append(u"\\\\"); break;
        case u'/': out.append(u"\\/"); break;
        case u'\b': out.append(u"\\b"); break;
        case u'\f': out.append(u"\\f"); break;
        case u'\n': out.append(u"\\n"); break;
        case u'\r': out.append(u"\\r"); break;
        case u'\t': out.append(u"\\t"); break;
        default:
            if (ch.unicode() < 0x20) {
                out.append(u"\\u00");
                out.append(QChar(hexDigits[ch.unicode() >> 4]));
                out.append(QChar(hexDigits[ch.unicode() & 0xF]));
            } else {
                out.append(ch);
            }
        }
    }
    out.append(u'"');
}

void writeNumber(const QJsonValue &value, QString &out)
{
    appendNumber(value.toDouble(), out);
}

void newline(Style style, int depth, QString &out)
{
    if (style == Style::compact)
        return;
    out.append(u'\n');
    out.append(QString(depth * 2, u' '));
}

void writeValue(const QJsonValue &value, Style style, int depth, QString &out)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out.append(u"null"); return;
    case QJsonValue::Bool: out.append(value.toBool() ? u"true" : u"false"); return;
    case QJsonValue::Double: writeNumber(value, out); return;
    case QJsonValue::String: writeString(value.toString(), out); return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out.append(u"[]");
            return;
        }
        out.append(u'[');
        bool first = true;
        for (const QJsonValue &element : array) {
            if (!first)
                out.append(u',');
            first = false;
            newline(style, depth + 1, out);
            writeValue(element, style, depth + 1, out);
        }
        newline(style, depth, out);
        out.append(u']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out.append(u"{}");
            return;
        }
        QStringList keys = object.keys();
        std::sort(keys.begin(), keys.end());
        out.append(u'{');
        bool first = true;
        for (const QString &key : keys) {
            if (!first)
                out.append(u',');
            first = false;
            newline(style, depth + 1, out);
            writeString(key, out);
            switch (style) {
            case Style::compact: out.append(u':'); break;
            case Style::pretty: out.append(u": "); break;
            case Style::prettySpacedColon: out.append(u" : "); break;
            }
            writeValue(object.value(key), style, depth + 1, out);
        }
        newline(style, depth, out);
        out.append(u'}');
        return;
    }
    }
}

} // namespace

void appendNumber(double number, QString &out)
{
    if (!std::isfinite(number)) {
        out.append(u"null");
        return;
    }
    char buffer[64];
    std::to_chars_result result;
    if (std::trunc(number) == number && std::fabs(number) < 9007199254740992.0)
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number));
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(QLatin1StringView(buffer, result.ptr - buffer));
}

QString write(const QJsonValue &value, Style style)
{
    QString out;
    writeValue(value, style, 0, out);
    return out;
}

} // namespace JSONValueWriter
