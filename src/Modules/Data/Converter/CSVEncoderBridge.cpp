#include "Modules/Data/Converter/CSVEncoderBridge.h"

#include "Modules/Data/Converter/CSVDecoderBridge.h"

#include <unordered_set>

namespace {

std::string cellText(const DataValue &value)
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
    case DataValue::Kind::Date:
        return DataText::dateText(value.date());
    case DataValue::Kind::Binary:
        return DataText::byteCountText(value.binary());
    default:
        return {};
    }
}

bool edgeIsSpace(std::string_view field)
{
    return CSVDecoderBridge::trimWhiteSpace(field).size() != field.size();
}

void writeLine(const std::vector<std::string> &fields, std::string &out)
{
    if (fields.size() == 1 && fields[0].empty()) {
        // A lone empty field would be a blank line, which reading drops.
        out += "\"\"\n";
        return;
    }
    bool first = true;
    for (const auto &field : fields) {
        if (!first)
            out += ',';
        first = false;
        out += CSVEncoderBridge::escape(field);
    }
    out += '\n';
}

} // namespace

std::string CSVEncoderBridge::escape(std::string_view field)
{
    if (field.empty())
        return {};
    if (field.find_first_of(",\"\n\r") == std::string_view::npos && !edgeIsSpace(field))
        return std::string(field);
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

ConversionResult<std::string> CSVEncoderBridge::encode(const DataValue &value) const
{
    std::vector<const DataObject *> rows;
    if (value.isObject()) {
        rows.push_back(&value.object());
    } else if (value.isArray()) {
        for (const auto &item : value.array()) {
            if (!item.isObject())
                return ConversionError {
                    QStringLiteral("CSVEncoderBridge"), 1,
                    QStringLiteral("Input must be a dictionary or an array of dictionaries")};
            rows.push_back(&item.object());
        }
    } else {
        return ConversionError {QStringLiteral("CSVEncoderBridge"), 1,
                                QStringLiteral("Input must be a dictionary or an array of "
                                               "dictionaries")};
    }
    std::vector<std::string> columns;
    std::unordered_set<std::string> seen;
    for (const DataObject *row : rows)
        for (const auto &[key, item] : *row)
            if (item.isScalar() && seen.insert(key).second)
                columns.push_back(key);
    std::string out;
    writeLine(columns, out);
    std::vector<std::string> fields(columns.size());
    for (const DataObject *row : rows) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const DataValue *item = row->find(columns[c]);
            fields[c] = item && item->isScalar() ? cellText(*item) : std::string();
        }
        if (columns.empty()) {
            out += '\n';
            continue;
        }
        writeLine(fields, out);
    }
    return out;
}
