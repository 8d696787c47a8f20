#pragma once

#include <QString>

#include <utility>
#include <variant>

// A failed read or write. The description is the text the converter screen shows.
struct ConversionError
{
    QString domain;
    int code = 0;
    QString description;
};

// A value or the error that stopped a reader or writer.
template<typename T> class ConversionResult
{
public:
    ConversionResult(T value) : m_value(std::move(value)) { }
    ConversionResult(ConversionError error) : m_value(std::move(error)) { }

    [[nodiscard]] bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] T &value() { return std::get<0>(m_value); }
    [[nodiscard]] const T &value() const { return std::get<0>(m_value); }
    [[nodiscard]] const ConversionError &error() const { return std::get<1>(m_value); }

private:
    std::variant<T, ConversionError> m_value;
};
