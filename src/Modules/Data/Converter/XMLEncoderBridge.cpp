#include "Modules/Data/Converter/XMLEncoderBridge.h"

#include <algorithm>
#include <cstdio>

namespace {

// Decodes one UTF-8 sequence at I (the input is valid UTF-8); advances I.
char32_t nextCodePoint(std::string_view s, std::size_t &i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    auto cont
        = [&](std::size_t k) { return char32_t(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (c < 0x80) {
        i += 1;
        return c;
    }
    if ((c >> 5) == 0x6 && i + 1 < s.size()) {
        char32_t cp = (char32_t(c & 0x1F) << 6) | cont(1);
        i += 2;
        return cp;
    }
    if ((c >> 4) == 0xE && i + 2 < s.size()) {
        char32_t cp = (char32_t(c & 0x0F) << 12) | (cont(1) << 6) | cont(2);
        i += 3;
        return cp;
    }
    if ((c >> 3) == 0x1E && i + 3 < s.size()) {
        char32_t cp = (char32_t(c & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
        i += 4;
        return cp;
    }
    i += 1;
    return 0xFFFD;
}

bool isNameStart(char32_t c)
{
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z')
        || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
        || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
        || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF)
        || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

struct UnwritableCharacter
{
    char32_t character;
};

// True for a byte that starts nothing to escape or check: printable ASCII other than the five
// markup characters, and the lead and continuation bytes of sequences that cannot be U+FFFE or
// U+FFFF (the only characters valid UTF-8 can carry that XML cannot).
bool isPlainByte(std::string_view text, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80)
        return c != 0xEF;
    return c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '\'' && c != '"';
}

void escapeText(std::string_view text, std::string &out, bool attribute)
{
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy runs that need no attention at once.
        std::size_t run = i;
        while (run < text.size() && isPlainByte(text, run))
            ++run;
        if (run > i) {
            out.append(text.substr(i, run - i));
            i = run;
            continue;
        }
        const std::size_t start = i;
        const char32_t c = nextCodePoint(text, i);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            // A raw carriage return would be folded into a line feed by every reader.
            out += "&#13;";
            break;
        case '\t':
            if (attribute)
                out += "&#9;";
            else
                out += '\t';
            break;
        default:
            if (!isXmlChar(c))
                throw UnwritableCharacter {c};
            out.append(text.substr(start, i - start));
        }
    }
}

std::string scalarText(const DataValue &value)
{
    switch (value.kind()) {
    case DataValue::Kind::String:
        return value.string();
    case DataValue::Kind::Integer:
        return DataText::decimal(value.integer());
    case DataValue::Kind::WideInteger:
        return value.wideDigits();
    case DataValue::Kind::Floating:
        return DataText::roundTrip(value.floating());
    case DataValue::Kind::Boolean:
        return value.boolean() ? "true" : "false";
    case DataValue::Kind::Null:
        return {}; // an element or attribute without text
    case DataValue::Kind::Date:
        return DataText::dateText(value.date());
    case DataValue::Kind::Binary:
        return DataText::byteCountText(value.binary());
    default:
        return {};
    }
}

bool isAttributeObject(const DataValue &value)
{
    if (!value.isObject())
        return false;
    for (const auto &[key, item] : value.object())
        if (!item.isScalar())
            return false;
    return true;
}

void indent(std::string &out, int level)
{
    out.append(std::size_t(level), '\t');
}

void addChild(std::string &out, std::string_view key, const DataValue &value, int level)
{
    const std::string name = XMLEncoderBridge::elementName(key);
    indent(out, level);
    out += '<';
    out += name;
    if (value.kind() == DataValue::Kind::Null) {
        out += " />";
        return;
    }
    if (value.isScalar()) {
        out += '>';
        escapeText(scalarText(value), out, false);
        out += "</";
        out += name;
        out += '>';
        return;
    }
    // Children to write as elements; "@attributes" and a lone "#text" map back to what the
    // reader made of them.
    std::vector<std::pair<std::string_view, const DataValue *>> children;
    const DataValue *text = nullptr;
    if (value.isObject()) {
        const DataObject &object = value.object();
        // One pass over the entries instead of two hash lookups per element.
        const DataValue *attributes = nullptr;
        const DataValue *ownText = nullptr;
        for (const auto &[entryKey, entryValue] : object) {
            if (entryKey.size() == 11 && entryKey == "@attributes")
                attributes = &entryValue;
            else if (entryKey.size() == 5 && entryKey == "#text")
                ownText = &entryValue;
        }
        const bool writeAttributes = attributes && isAttributeObject(*attributes);
        if (writeAttributes) {
            for (const auto &[attributeKey, attributeValue] : attributes->object()) {
                out += ' ';
                out += XMLEncoderBridge::elementName(attributeKey);
                out += "=\"";
                escapeText(scalarText(attributeValue), out, true);
                out += '"';
            }
        }
        const std::size_t others = object.size() - (writeAttributes ? 1 : 0);
        if (ownText && ownText->isScalar() && others == 1)
            text = ownText;
        for (const auto &[childKey, childValue] : object) {
            if (writeAttributes && childKey == "@attributes")
                continue;
            if (text && childKey == "#text")
                continue;
            children.emplace_back(childKey, &childValue);
        }
    } else {
        for (const DataValue &item : value.array())
            children.emplace_back("item", &item);
    }
    if (text && text->kind() != DataValue::Kind::Null) {
        out += '>';
        escapeText(scalarText(*text), out, false);
        out += "</";
        out += name;
        out += '>';
        return;
    }
    if (children.empty()) {
        out += " />";
        return;
    }
    out += ">\n";
    for (const auto &[childKey, childValue] : children) {
        addChild(out, childKey, *childValue, level + 1);
        out += '\n';
    }
    indent(out, level);
    out += "</";
    out += name;
    out += '>';
}

void appendEscape(std::string &out, char32_t c)
{
    char buffer[16];
    if (c > 0xFFFF)
        std::snprintf(buffer, sizeof buffer, "_x%08X_", unsigned(c));
    else
        std::snprintf(buffer, sizeof buffer, "_x%04X_", unsigned(c));
    out += buffer;
}

} // namespace

std::string XMLEncoderBridge::elementName(std::string_view key)
{
    if (key.empty())
        return "_";
    // The common case: an ASCII name that needs nothing.
    auto asciiNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == '.';
    };
    const char lead = key.front();
    if (((lead >= 'a' && lead <= 'z') || (lead >= 'A' && lead <= 'Z') || lead == '_')
        && std::all_of(key.begin(), key.end(), asciiNameChar))
        return std::string(key);
    std::string out;
    std::size_t i = 0;
    bool first = true;
    while (i < key.size()) {
        const std::size_t start = i;
        const char32_t c = nextCodePoint(key, i);
        // A colon only names a prefix; alone at the start it is not a usable name.
        const bool allowed = first ? (isNameStart(c) && c != ':') : isNameChar(c);
        if (allowed)
            out.append(key.substr(start, i - start));
        else
            appendEscape(out, c);
        first = false;
    }
    return out;
}

ConversionResult<std::string> XMLEncoderBridge::encode(const DataValue &value) const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
    try {
        addChild(out, "root", value, 0);
    } catch (const UnwritableCharacter &error) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(error.character));
        return ConversionError {QStringLiteral("XMLEncoderBridge"), 1,
                                QStringLiteral("XML cannot hold the character %1 found in a text.")
                                    .arg(QLatin1String(code))};
    }
    return out;
}
