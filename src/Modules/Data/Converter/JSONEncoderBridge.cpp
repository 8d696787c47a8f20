#include "Modules/Data/Converter/JSONEncoderBridge.h"

#include <cmath>

namespace {

void newline(std::string &out, int level)
{
    out += '\n';
    out.append(std::size_t(level) * 2, ' ');
}

void writeString(std::string_view text, std::string &out)
{
    out += '"';
    JSONEncoderBridge::escape(text, out);
    out += '"';
}

void write(const DataValue &value, std::string &out, int level)
{
    switch (value.kind()) {
    case DataValue::Kind::Object: {
        const DataObject &object = value.object();
        out += '{';
        newline(out, level + 1);
        bool first = true;
        for (const auto &[key, item] : object) {
            if (!first) {
                out += ',';
                newline(out, level + 1);
            }
            first = false;
            writeString(key, out);
            out += ": ";
            write(item, out, level + 1);
        }
        newline(out, level);
        out += '}';
        break;
    }
    case DataValue::Kind::Array: {
        const DataArray &array = value.array();
        out += '[';
        newline(out, level + 1);
        bool first = true;
        for (const DataValue &item : array) {
            if (!first) {
                out += ',';
                newline(out, level + 1);
            }
            first = false;
            write(item, out, level + 1);
        }
        newline(out, level);
        out += ']';
        break;
    }
    case DataValue::Kind::String:
        writeString(value.string(), out);
        break;
    case DataValue::Kind::Integer:
        out += DataText::decimal(value.integer());
        break;
    case DataValue::Kind::WideInteger:
        out += value.wideDigits();
        break;
    case DataValue::Kind::Floating:
        if (std::isfinite(value.floating()))
            out += DataText::shortest(value.floating());
        else
            writeString(DataText::roundTrip(value.floating()), out);
        break;
    case DataValue::Kind::Boolean:
        out += value.boolean() ? "true" : "false";
        break;
    case DataValue::Kind::Null:
        out += "null";
        break;
    case DataValue::Kind::Date:
        writeString(DataText::dateText(value.date()), out);
        break;
    case DataValue::Kind::Binary:
        writeString(DataText::byteCountText(value.binary()), out);
        break;
    }
}

} // namespace

void JSONEncoderBridge::escape(std::string_view text, std::string &out)
{
    static const char hex[] = "0123456789abcdef";
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.substr(start, i - start));
        start = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    out.append(text.substr(start));
}

ConversionResult<std::string> JSONEncoderBridge::encode(const DataValue &value) const
{
    std::string out;
    write(value, out, 0);
    return out;
}
