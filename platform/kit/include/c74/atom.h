#pragma once
// An atom holds an int (64-bit), a float (double) or a symbol. It is read as Min reads it: through
// conversion operators (`long v = args[0];`), and `type()` says what it holds.
#include "c74/kit_export.h"
#include "c74/symbol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace c74::min {

// What an atom holds, or what a message takes; the first four are an atom's types.
enum class message_type : long {
    no_argument,
    int_argument,
    float_argument,
    symbol_argument,
    object_argument,
    int_optional,
    float_optional,
    symbol_optional,
    gimme,
};

class NORVA_KIT_API atom {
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

    message_type type() const;

    // Numbers: a float truncates toward zero, a symbol reads as 0.
    operator int() const { return static_cast<int>(integer()); }
    operator long() const { return static_cast<long>(integer()); }
    operator long long() const { return static_cast<long long>(integer()); }
    operator std::size_t() const { return static_cast<std::size_t>(integer()); }
    operator float() const { return static_cast<float>(floating()); }
    operator double() const { return floating(); }
    operator bool() const { return integer() != 0; }
    // Text: an int in decimal, a float as std::to_string writes it, a symbol its own text.
    operator std::string() const;

    bool operator==(const atom& other) const = default;

private:
    friend class symbol;
    std::int64_t integer() const;
    double floating() const;

    std::variant<std::int64_t, double, symbol> m_value;
};

using atoms = std::vector<atom>;

inline std::ostream& operator<<(std::ostream& stream, const atom& a) {
    return stream << std::string(a);
}

} // namespace c74::min
