#pragma once

#include <tsl/ordered_map.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class DataValue;
class DataObject;
using DataArray = std::vector<DataValue>;

// A point in time without a zone of its own (YAML timestamps).
struct DataDate
{
    std::int64_t seconds = 0; // since 1970-01-01T00:00:00Z
    std::int32_t nanoseconds = 0;
    friend bool operator==(const DataDate &, const DataDate &) = default;
};

// Bytes of a scalar with an explicit binary tag.
struct DataBinary
{
    std::string bytes;
    friend bool operator==(const DataBinary &, const DataBinary &) = default;
};

// An integer beyond the signed 64-bit range, kept as its decimal digits ("-" when negative) so
// a writer that can hold any integer writes it exactly instead of a rounded double.
struct DataWideInteger
{
    std::string digits;
    friend bool operator==(const DataWideInteger &, const DataWideInteger &) = default;
};

struct DataNull
{
    friend bool operator==(DataNull, DataNull) = default;
};

// The converter's value tree: the one contract between the format readers and writers. A tree
// is built by one reader, handed to one writer and dropped. Texts are UTF-8.
class DataValue
{
public:
    enum class Kind { Object, Array, String, Integer, Floating, Boolean, Null, Date, Binary, WideInteger };

    DataValue() : m_value(DataNull {}) { }
    DataValue(DataObject object);
    DataValue(DataArray array);
    DataValue(std::string text) : m_value(std::move(text)) { }
    DataValue(std::string_view text) : m_value(std::string(text)) { }
    DataValue(const char *text) : m_value(std::string(text)) { }
    DataValue(std::int64_t number) : m_value(number) { }
    DataValue(int number) : m_value(std::int64_t(number)) { }
    DataValue(double number) : m_value(number) { }
    DataValue(bool flag) : m_value(flag) { }
    DataValue(DataNull) : m_value(DataNull {}) { }
    DataValue(DataDate date) : m_value(date) { }
    DataValue(DataBinary binary) : m_value(std::move(binary)) { }
    DataValue(DataWideInteger number) : m_value(std::move(number)) { }

    DataValue(const DataValue &other);
    DataValue &operator=(const DataValue &other);
    DataValue(DataValue &&) noexcept = default;
    DataValue &operator=(DataValue &&) noexcept = default;
    ~DataValue();

    [[nodiscard]] Kind kind() const;
    [[nodiscard]] bool isObject() const { return kind() == Kind::Object; }
    [[nodiscard]] bool isArray() const { return kind() == Kind::Array; }
    [[nodiscard]] bool isScalar() const { return !isObject() && !isArray(); }

    // Accessors assume the kind was checked.
    [[nodiscard]] const DataObject &object() const;
    [[nodiscard]] DataObject &object();
    [[nodiscard]] const DataArray &array() const;
    [[nodiscard]] DataArray &array();
    [[nodiscard]] const std::string &string() const { return std::get<std::string>(m_value); }
    [[nodiscard]] std::int64_t integer() const { return std::get<std::int64_t>(m_value); }
    [[nodiscard]] double floating() const { return std::get<double>(m_value); }
    [[nodiscard]] bool boolean() const { return std::get<bool>(m_value); }
    [[nodiscard]] const DataDate &date() const { return std::get<DataDate>(m_value); }
    [[nodiscard]] const DataBinary &binary() const { return std::get<DataBinary>(m_value); }
    [[nodiscard]] const std::string &wideDigits() const
    {
        return std::get<DataWideInteger>(m_value).digits;
    }

    friend bool operator==(const DataValue &a, const DataValue &b);

private:
    std::variant<std::unique_ptr<DataObject>, std::unique_ptr<DataArray>, std::string, std::int64_t,
                 double, bool, DataNull, DataDate, DataBinary, DataWideInteger>
        m_value;
};

// An object of the value tree: text keys in insertion order. Setting a present key replaces its
// value in place; a new key goes to the end.
class DataObject
{
public:
    using Map = tsl::ordered_map<std::string, DataValue, std::hash<std::string>,
                                 std::equal_to<std::string>,
                                 std::allocator<std::pair<std::string, DataValue>>,
                                 std::vector<std::pair<std::string, DataValue>>>;
    using const_iterator = Map::const_iterator;

    DataObject() = default;
    DataObject(std::initializer_list<std::pair<std::string, DataValue>> entries);

    void set(std::string key, DataValue value);
    [[nodiscard]] bool contains(const std::string &key) const { return m_map.count(key) != 0; }
    // Nothing for an absent key.
    [[nodiscard]] const DataValue *find(const std::string &key) const;
    [[nodiscard]] DataValue *find(const std::string &key);
    [[nodiscard]] std::size_t size() const { return m_map.size(); }
    [[nodiscard]] bool empty() const { return m_map.empty(); }
    void reserve(std::size_t count) { m_map.reserve(count); }

    [[nodiscard]] const_iterator begin() const { return m_map.begin(); }
    [[nodiscard]] const_iterator end() const { return m_map.end(); }
    // Entry by position, in order.
    [[nodiscard]] const std::pair<std::string, DataValue> &at(std::size_t index) const
    {
        return m_map.values_container()[index];
    }

    friend bool operator==(const DataObject &a, const DataObject &b);

private:
    Map m_map;
};

inline DataValue::DataValue(DataObject object)
    : m_value(std::make_unique<DataObject>(std::move(object)))
{ }
inline DataValue::DataValue(DataArray array)
    : m_value(std::make_unique<DataArray>(std::move(array)))
{ }
inline const DataObject &DataValue::object() const
{
    return *std::get<std::unique_ptr<DataObject>>(m_value);
}
inline DataObject &DataValue::object()
{
    return *std::get<std::unique_ptr<DataObject>>(m_value);
}
inline const DataArray &DataValue::array() const
{
    return *std::get<std::unique_ptr<DataArray>>(m_value);
}
inline DataArray &DataValue::array()
{
    return *std::get<std::unique_ptr<DataArray>>(m_value);
}

// The shared text forms the writers use.
namespace DataText {

// Base-ten digits, "-" when negative, no grouping.
[[nodiscard]] std::string decimal(std::int64_t value);
// Shortest digits that read back as the same double; a whole number keeps ".0"; exponent form
// (sign and at least two digits) below 1e-4 and from 1e16 on; inf, -inf and nan.
[[nodiscard]] std::string roundTrip(double value);
// Shortest digits that read back as the same double, without a forced ".0": 3.0 is "3", 1e-7 is
// "1e-07". Only for finite values.
[[nodiscard]] std::string shortest(double value);
// "2001-12-14 21:59:43 +0000": UTC, fractions dropped.
[[nodiscard]] std::string dateText(const DataDate &date);
// "12 bytes".
[[nodiscard]] std::string byteCountText(const DataBinary &binary);
// The printed form of null in the formats that have none (XML, TOML, CSV).
[[nodiscard]] std::string nullText();

} // namespace DataText
