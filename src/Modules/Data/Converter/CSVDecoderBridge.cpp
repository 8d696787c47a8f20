#include "Modules/Data/Converter/CSVDecoderBridge.h"

namespace {

// Tab and the Unicode space separators (Zs) of one UTF-8 sequence at I; its length or 0.
std::size_t whiteSpaceLength(std::string_view s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t')
        return 1;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0)
        return 2; // U+00A0
    if (i + 2 < s.size()) {
        const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
        const unsigned char c2 = static_cast<unsigned char>(s[i + 2]);
        if (c == 0xE1 && c1 == 0x9A && c2 == 0x80)
            return 3; // U+1680
        if (c == 0xE2 && c1 == 0x80 && (c2 <= 0x8A || c2 == 0xAF))
            return 3; // U+2000..U+200A, U+202F
        if (c == 0xE2 && c1 == 0x81 && c2 == 0x9F)
            return 3; // U+205F
        if (c == 0xE3 && c1 == 0x80 && c2 == 0x80)
            return 3; // U+3000
    }
    return 0;
}

bool isAsciiContent(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && u != ' ' && u != '\t';
}

// Trims white space outside the part of the field that stood inside quotes.
std::string trimField(std::string &&field, std::size_t protectedStart, std::size_t protectedEnd)
{
    // Most fields start and end with plain ASCII text: nothing to trim.
    if (field.empty()
        || ((protectedStart == 0 || isAsciiContent(field.front()))
            && (protectedEnd >= field.size() || isAsciiContent(field.back()))))
        return std::move(field);
    std::size_t begin = 0;
    std::size_t end = field.size();
    while (begin < end && begin < protectedStart) {
        const std::size_t length = whiteSpaceLength(field, begin);
        if (length == 0 || begin + length > protectedStart)
            break;
        begin += length;
    }
    // Trailing: walk forward over the unprotected tail to find where white space starts.
    std::size_t tailStart = std::max(protectedEnd, begin);
    std::size_t lastContent = tailStart;
    for (std::size_t i = tailStart; i < end;) {
        const std::size_t length = whiteSpaceLength(field, i);
        if (length) {
            i += length;
        } else {
            ++i;
            lastContent = i;
        }
    }
    end = lastContent;
    return field.substr(begin, end - begin);
}

} // namespace

std::string_view CSVDecoderBridge::trimWhiteSpace(std::string_view text)
{
    const std::string result = trimField(std::string(text), text.size(), 0);
    const std::size_t begin = text.find(result);
    return result.empty() ? std::string_view() : text.substr(begin, result.size());
}

void CSVDecoderBridge::forEachRecord(std::string_view text,
                                     const std::function<void(std::vector<std::string> &)> &sink)
{
    std::vector<std::string> fields;
    std::string field;
    // Byte range of the field that stood inside quotes; trimming never reaches into it.
    std::size_t protectedStart = std::string::npos;
    std::size_t protectedEnd = 0;
    bool inQuotes = false;
    bool recordHadQuotes = false;

    auto finishField = [&] {
        const std::size_t start
            = protectedStart == std::string::npos ? field.size() : protectedStart;
        const std::size_t end = protectedStart == std::string::npos ? 0 : protectedEnd;
        fields.push_back(trimField(std::move(field), start, end));
        field.clear();
        protectedStart = std::string::npos;
        protectedEnd = 0;
    };
    auto finishRecord = [&] {
        finishField();
        const bool blank = fields.size() == 1 && fields[0].empty() && !recordHadQuotes;
        if (!blank)
            sink(fields);
        fields.clear();
        recordHadQuotes = false;
    };

    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        if (inQuotes) {
            // Everything up to the next quote, line breaks included, is the field's own bytes:
            // a quoted CR LF or CR stays as written.
            const std::size_t quote = text.find('"', i);
            const std::size_t run = quote == std::string_view::npos ? size : quote;
            field.append(text.substr(i, run - i));
            i = run;
            if (i >= size) {
                protectedEnd = field.size();
                break;
            }
            if (i + 1 < size && text[i + 1] == '"') {
                field += '"';
                i += 2;
            } else {
                inQuotes = false;
                ++i;
            }
            protectedEnd = field.size();
            continue;
        }
        std::size_t run = i;
        while (run < size && text[run] != '"' && text[run] != ',' && text[run] != '\n'
               && text[run] != '\r')
            ++run;
        field.append(text.substr(i, run - i));
        i = run;
        if (i >= size)
            break;
        const char c = text[i];
        if (c == '"') {
            inQuotes = true;
            recordHadQuotes = true;
            if (protectedStart == std::string::npos)
                protectedStart = field.size();
            protectedEnd = field.size();
            ++i;
        } else if (c == ',') {
            finishField();
            ++i;
        } else if (c == '\n') {
            finishRecord();
            ++i;
        } else if (i + 1 < size && text[i + 1] == '\n') {
            finishRecord();
            i += 2;
        } else {
            field += c; // a lone carriage return is text here
            ++i;
        }
    }
    if (!field.empty() || !fields.empty() || recordHadQuotes)
        finishRecord();
}

std::vector<std::vector<std::string>> CSVDecoderBridge::parseRecords(std::string_view text)
{
    std::vector<std::vector<std::string>> records;
    forEachRecord(text, [&](std::vector<std::string> &fields) { records.push_back(fields); });
    return records;
}

ConversionResult<DataValue> CSVDecoderBridge::decode(std::string_view text) const
{
    DataArray rows;
    std::vector<std::string> names;
    bool haveNames = false;
    forEachRecord(text, [&](std::vector<std::string> &values) {
        if (!haveNames) {
            names = values;
            haveNames = true;
            return;
        }
        DataObject object;
        const std::size_t count = std::min(names.size(), values.size());
        object.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            object.set(names[i], DataValue(values[i]));
        rows.emplace_back(std::move(object));
    });
    return DataValue(std::move(rows));
}
