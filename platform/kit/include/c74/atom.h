#pragma once
// An atom holds an int (64-bit), a float (double) or a symbol.
#include "c74/symbol.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace c74::min {

// What an atom holds, under Min's names (the values follow Max's atom types).
enum class message_type : long { no_argument, int_argument, float_argument, symbol_argument };

class atom {
public:
    atom()
        : m_value{std::int64_t{0}} {}
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) atom(I value)
        : m_value{static_cast<std::int64_t>(value)} {}
    atom(bool value)
        : m_value{std::int64_t{value ? 1 : 0}} {}
    atom(double value)
        : m_value{value} {}
    atom(float value)
        : m_value{static_cast<double>(value)} {}
    atom(symbol value)
        : m_value{value} {}
    atom(const char* text)
        : m_value{symbol{text}} {}
    atom(const std::string& text)
        : m_value{symbol{text}} {}
    atom(std::string_view text)
        : m_value{symbol{text}} {}

    message_type type() const { return static_cast<message_type>(m_value.index() + 1); }
    bool is_int() const { return type() == message_type::int_argument; }
    bool is_float() const { return type() == message_type::float_argument; }
    bool is_symbol() const { return type() == message_type::symbol_argument; }

    // Integer reading: a float truncates toward zero, a symbol reads as 0.
    std::int64_t as_int() const;
    // Float reading: a symbol reads as 0.
    double as_float() const;
    // Text: an int in decimal, a float with "%g", a symbol its own text.
    std::string as_text() const;
    symbol as_symbol() const;

    operator int() const { return static_cast<int>(as_int()); }
    operator long() const { return static_cast<long>(as_int()); }
    operator long long() const { return static_cast<long long>(as_int()); }
    operator double() const { return as_float(); }
    operator bool() const { return as_int() != 0; }
    operator std::string() const { return as_text(); }
    operator symbol() const { return as_symbol(); }

    bool operator==(const atom& other) const = default;

private:
    std::variant<std::int64_t, double, symbol> m_value;
};

using atoms = std::vector<atom>;

inline std::ostream& operator<<(std::ostream& stream, const atom& a) {
    return stream << a.as_text();
}

} // namespace c74::min
