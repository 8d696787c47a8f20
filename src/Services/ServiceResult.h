#pragma once

#include <utility>
#include <variant>

// A value or the typed error that prevented it; the error's description() is the user's text.
template<typename T, typename E> class [[nodiscard]] ServiceResult final
{
public:
    ServiceResult(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    ServiceResult(E error) : m_state(std::in_place_index<1>, std::move(error)) { }

    [[nodiscard]] bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }
    [[nodiscard]] const T &value() const & { return std::get<0>(m_state); }
    [[nodiscard]] T &&value() && { return std::get<0>(std::move(m_state)); }
    [[nodiscard]] const E &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};
