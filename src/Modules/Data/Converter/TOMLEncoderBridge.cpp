#include "Modules/Data/Converter/TOMLEncoderBridge.h"

#include "Modules/Data/Converter/DataValue.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace {

std::string basicString(std::string_view text)
{
    std::string out = "\"";
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04X", unsigned(c));
                out += buffer;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

void inlineValue(const DataValue &value, std::string &out);

std::string scalarValue(const DataValue &value)
{
    switch (value.kind()) {
    case DataValue::Kind::String:
        return TOMLEncoderBridge::escape(value.string());
    case DataValue::Kind::Integer:
        return DataText::decimal(value.integer());
    case DataValue::Kind::WideInteger: // refused before writing
        return value.wideDigits();
    case DataValue::Kind::Floating:
        return DataText::roundTrip(value.floating());
    case DataValue::Kind::Boolean:
        return value.boolean() ? "true" : "false";
    case DataValue::Kind::Null:
        return TOMLEncoderBridge::escape(DataText::nullText());
    case DataValue::Kind::Date:
        return TOMLEncoderBridge::escape(DataText::dateText(value.date()));
    case DataValue::Kind::Binary:
        return TOMLEncoderBridge::escape(DataText::byteCountText(value.binary()));
    case DataValue::Kind::Object:
    case DataValue::Kind::Array: {
        std::string text;
        inlineValue(value, text);
        return text;
    }
    }
    return {};
}

// An array as a one-line TOML array; objects inside it are inline tables.
void arrayValue(const DataArray &array, std::string &out)
{
    out += '[';
    bool first = true;
    for (const auto &item : array) {
        if (!first)
            out += ", ";
        first = false;
        inlineValue(item, out);
    }
    out += ']';
}

// An object as a one-line inline table: { a = 1, b = { c = 'x' } }.
void inlineTable(const DataObject &object, std::string &out)
{
    if (object.empty()) {
        out += "{}";
        return;
    }
    out += "{ ";
    bool first = true;
    for (const auto &[name, item] : object) {
        if (!first)
            out += ", ";
        first = false;
        out += TOMLEncoderBridge::key(name);
        out += " = ";
        inlineValue(item, out);
    }
    out += " }";
}

void inlineValue(const DataValue &value, std::string &out)
{
    if (value.isObject())
        inlineTable(value.object(), out);
    else if (value.isArray())
        arrayValue(value.array(), out);
    else
        out += scalarValue(value);
}

// A non-empty array that holds only objects: written as an array of tables, [[path]].
bool isTableArray(const DataValue &value)
{
    if (!value.isArray() || value.array().empty())
        return false;
    for (const auto &item : value.array())
        if (!item.isObject())
            return false;
    return true;
}

void renderTable(const DataObject &object, const std::string &parentPath, std::string &out)
{
    std::string sections;
    for (const auto &[name, value] : object) {
        const bool tableArray = isTableArray(value);
        if (value.isObject() || tableArray) {
            const std::string path = parentPath.empty()
                ? TOMLEncoderBridge::key(name)
                : parentPath + '.' + TOMLEncoderBridge::key(name);
            if (tableArray) {
                for (const auto &item : value.array()) {
                    sections += "\n[[";
                    sections += path;
                    sections += "]]\n";
                    renderTable(item.object(), path, sections);
                }
                continue;
            }
            sections += "\n[";
            sections += path;
            sections += "]\n";
            renderTable(value.object(), path, sections);
            continue;
        }
        out += TOMLEncoderBridge::key(name);
        out += " = ";
        inlineValue(value, out);
        out += '\n';
    }
    out += sections;
}

// The first integer TOML cannot hold (its integers are 64-bit) and where it sits, as a dotted
// path of keys and indexes.
std::optional<std::pair<std::string, std::string>> firstWideInteger(const DataValue &value,
                                                                    const std::string &path)
{
    if (value.kind() == DataValue::Kind::WideInteger)
        return std::pair {path, value.wideDigits()};
    if (value.isObject()) {
        for (const auto &[name, item] : value.object())
            if (auto found = firstWideInteger(item, path.empty() ? name : path + '.' + name))
                return found;
    } else if (value.isArray()) {
        const DataArray &items = value.array();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (auto found = firstWideInteger(items[i], path + '[' + std::to_string(i) + ']'))
                return found;
    }
    return std::nullopt;
}

} // namespace

std::string TOMLEncoderBridge::escape(std::string_view text)
{
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\'' || (c < 0x20 && c != '\t') || c == 0x7F)
            return basicString(text);
    }
    std::string out = "'";
    out += text;
    out += '\'';
    return out;
}

std::string TOMLEncoderBridge::key(std::string_view text)
{
    bool bare = !text.empty();
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
              || c == '-'))
            bare = false;
    return bare ? std::string(text) : basicString(text);
}

ConversionResult<std::string> TOMLEncoderBridge::encode(const DataValue &value) const
{
    if (!value.isObject())
        return ConversionError {QStringLiteral("TOMLEncoderBridge"), 1,
                                QStringLiteral("Input must be a dictionary")};
    // Rounding it to a float would change the number without a word.
    if (const auto wide = firstWideInteger(value, std::string()))
        return ConversionError {
            QStringLiteral("TOMLEncoderBridge"), 2,
            QStringLiteral("The integer %1 at \"%2\" is beyond TOML's 64-bit integers, so it "
                           "cannot be written exactly.")
                .arg(QString::fromStdString(wide->second), QString::fromStdString(wide->first))};
    std::string out;
    renderTable(value.object(), std::string(), out);
    return out;
}
