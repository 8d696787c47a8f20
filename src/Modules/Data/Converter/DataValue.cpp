#include "Modules/Data/Converter/DataValue.h"

#include <charconv>
#include <cmath>
#include <ctime>

DataValue::DataValue(const DataValue &other)
{
    *this = other;
}

DataValue &DataValue::operator=(const DataValue &other)
{
    if (this == &other)
        return *this;
    switch (other.kind()) {
    case Kind::Object:
        m_value = std::make_unique<DataObject>(other.object());
        break;
    case Kind::Array:
        m_value = std::make_unique<DataArray>(other.array());
        break;
    case Kind::String:
        m_value = other.string();
        break;
    case Kind::Integer:
        m_value = other.integer();
        break;
    case Kind::Floating:
        m_value = other.floating();
        break;
    case Kind::Boolean:
        m_value = other.boolean();
        break;
    case Kind::Null:
        m_value = DataNull {};
        break;
    case Kind::Date:
        m_value = other.date();
        break;
    case Kind::Binary:
        m_value = other.binary();
        break;
    case Kind::WideInteger:
        m_value = DataWideInteger {other.wideDigits()};
        break;
    }
    return *this;
}

DataValue::~DataValue() = default;

DataValue::Kind DataValue::kind() const
{
    return static_cast<Kind>(m_value.index());
}

bool operator==(const DataValue &a, const DataValue &b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case DataValue::Kind::Object:
        return a.object() == b.object();
    case DataValue::Kind::Array:
        return a.array() == b.array();
    case DataValue::Kind::Floating:
        // Not-a-number equals itself here so trees compare as values.
        return a.floating() == b.floating()
            || (std::isnan(a.floating()) && std::isnan(b.floating()));
    default:
        return a.m_value == b.m_value;
    }
}

DataObject::DataObject(std::initializer_list<std::pair<std::string, DataValue>> entries)
{
    for (const auto &[key, value] : entries)
        set(key, value);
}

void DataObject::set(std::string key, DataValue value)
{
    auto it = m_map.find(key);
    if (it != m_map.end())
        it.value() = std::move(value);
    else
        m_map.emplace(std::move(key), std::move(value));
}

const DataValue *DataObject::find(const std::string &key) const
{
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it->second;
}

DataValue *DataObject::find(const std::string &key)
{
    auto it = m_map.find(key);
    return it == m_map.end() ? nullptr : &it.value();
}

bool operator==(const DataObject &a, const DataObject &b)
{
    // Order is part of an object's value.
    return a.m_map.values_container() == b.m_map.values_container();
}

namespace DataText {

std::string decimal(std::int64_t value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

// Puts the exponent in the "e+XX" / "e-XX" form (sign, at least two digits).
std::string widenExponent(std::string text)
{
    auto e = text.find('e');
    if (e == std::string::npos)
        return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    char sign = '+';
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
        sign = exponent[0];
        exponent.erase(0, 1);
    }
    if (exponent.size() < 2)
        exponent.insert(0, 2 - exponent.size(), '0');
    return mantissa + 'e' + sign + exponent;
}

} // namespace

std::string shortest(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return widenExponent(std::string(buffer, result.ptr));
}

std::string roundTrip(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    const double magnitude = std::fabs(value);
    char buffer[64];
    std::to_chars_result result;
    if (magnitude != 0 && (magnitude < 1e-4 || magnitude >= 1e16))
        result
            = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return widenExponent(text);
}

std::string dateText(const DataDate &date)
{
    const std::time_t seconds = static_cast<std::time_t>(date.seconds);
    std::tm parts {};
    if (!gmtime_r(&seconds, &parts))
        return {};
    char buffer[64];
    const auto length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
    std::string text(buffer, length);
    // strftime does not pad years below 1000 to four digits everywhere.
    const auto dash = text.find('-');
    if (dash != std::string::npos && dash < 4 && parts.tm_year + 1900 >= 0)
        text.insert(0, 4 - dash, '0');
    return text;
}

std::string byteCountText(const DataBinary &binary)
{
    return decimal(static_cast<std::int64_t>(binary.bytes.size())) + " bytes";
}

std::string nullText()
{
    return "<null>";
}

} // namespace DataText
