#include "Modules/Data/Converter/TOMLDecoderBridge.h"

#include "Modules/Data/Converter/ConverterLimits.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>

namespace {

struct TooDeep
{
};

std::string twoDigits(unsigned value)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02u", value % 100);
    return buffer;
}

std::string dateText(const toml::date &date)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", unsigned(date.year),
                  unsigned(date.month), unsigned(date.day));
    return buffer;
}

std::string timeText(const toml::time &time)
{
    std::string text
        = twoDigits(time.hour) + ':' + twoDigits(time.minute) + ':' + twoDigits(time.second);
    if (time.nanosecond != 0) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%09u", unsigned(time.nanosecond));
        std::string fraction(buffer);
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
        text += '.' + fraction;
    }
    return text;
}

std::string offsetText(const toml::time_offset &offset)
{
    if (offset.minutes == 0)
        return "Z";
    const int minutes = offset.minutes < 0 ? -offset.minutes : offset.minutes;
    return std::string(offset.minutes < 0 ? "-" : "+") + twoDigits(unsigned(minutes / 60)) + ':'
        + twoDigits(unsigned(minutes % 60));
}

bool sourceBefore(const toml::source_position &a, const toml::source_position &b)
{
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

DataValue convertValue(const toml::node &node, int depth);

DataValue convertTable(const toml::table &table, int depth)
{
    if (depth > kConverterMaxDepth)
        throw TooDeep {};
    std::vector<std::pair<const toml::key *, const toml::node *>> entries;
    entries.reserve(table.size());
    for (const auto &[key, node] : table)
        entries.emplace_back(&key, &node);
    std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return sourceBefore(a.first->source().begin, b.first->source().begin);
    });
    DataObject object;
    object.reserve(entries.size());
    for (const auto &[key, node] : entries)
        object.set(std::string(key->str()), convertValue(*node, depth + 1));
    return object;
}

DataValue convertValue(const toml::node &node, int depth)
{
    if (depth > kConverterMaxDepth)
        throw TooDeep {};
    if (const auto *table = node.as_table())
        return convertTable(*table, depth);
    if (const auto *array = node.as_array()) {
        DataArray items;
        items.reserve(array->size());
        for (const auto &item : *array)
            items.push_back(convertValue(item, depth + 1));
        return items;
    }
    if (const auto *value = node.as_string())
        return std::string(value->get());
    if (const auto *value = node.as_integer())
        return std::int64_t(value->get());
    if (const auto *value = node.as_floating_point())
        return value->get();
    if (const auto *value = node.as_boolean())
        return value->get();
    if (const auto *value = node.as_date_time()) {
        const toml::date_time &dt = value->get();
        std::string text = dateText(dt.date) + 'T' + timeText(dt.time);
        if (dt.offset)
            text += offsetText(*dt.offset);
        return text;
    }
    if (const auto *value = node.as_date())
        return dateText(value->get());
    if (const auto *value = node.as_time())
        return timeText(value->get());
    return DataNull {};
}

ConversionError parseError(const QString &detail)
{
    return ConversionError {QStringLiteral("TOMLDecoderBridge"), 1,
                            QStringLiteral("Failed to parse TOML: ") + detail};
}

// Dotted keys and table headers nest one table per part; refuse texts whose tables would nest
// deeper than the converter allows before toml++ builds (and later recursively frees) them.
bool hasOverlongKeyPath(std::string_view text)
{
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        const std::size_t equals = line.find('=');
        std::string_view keyPart = line.substr(0, equals);
        if (std::count(keyPart.begin(), keyPart.end(), '.') > kConverterMaxDepth)
            return true;
        lineStart = lineEnd + 1;
    }
    return false;
}

} // namespace

ConversionResult<DataValue> TOMLDecoderBridge::decode(std::string_view text) const
{
    if (hasOverlongKeyPath(text))
        return parseError(QStringLiteral("a key names tables nested too deeply"));
    try {
        toml::table table = toml::parse(text);
        return convertTable(table, 0);
    } catch (const toml::parse_error &error) {
        const auto &begin = error.source().begin;
        return parseError(
            QString::fromUtf8(error.description().data(), qsizetype(error.description().size()))
            + QStringLiteral(" (line %1, column %2)").arg(begin.line).arg(begin.column));
    } catch (const TooDeep &) {
        return parseError(QStringLiteral("the document is nested too deeply"));
    }
}
