/*
 * Reads an atom's value, an integer, a double or a symbol, as the type asked for. A symbol read as
 * a number gives 0.
 */
#include "c74/atom.h"

#include <cmath>
#include <limits>

namespace c74::min {

message_type atom::type() const {
    // The cases rely on the order of the variant's alternatives, so a reordering there must be
    // repeated here.
    switch (m_value.index()) {
    case 0:
        return message_type::int_argument;
    case 1:
        return message_type::float_argument;
    default:
        return message_type::symbol_argument;
    }
}

std::int64_t atom::integer() const {
    if (const auto* i = std::get_if<std::int64_t>(&m_value)) return *i;
    if (const auto* f = std::get_if<double>(&m_value)) {
        // NaN would fail both comparisons below and reach the cast, which is undefined for it.
        if (std::isnan(*f)) return 0;
        // Casting a double beyond the 64-bit range is undefined, so 1e19 gives the maximum, while
        // 3.9 is cut to 3.
        if (*f >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
        if (*f <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*f);
    }
    return 0;
}

double atom::floating() const {
    if (const auto* i = std::get_if<std::int64_t>(&m_value)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<double>(&m_value)) return *f;
    return 0;
}

atom::operator std::string() const {
    if (const auto* i = std::get_if<std::int64_t>(&m_value)) return std::to_string(*i);
    // Writes six decimals: 0.5 becomes "0.500000".
    if (const auto* f = std::get_if<double>(&m_value)) return std::to_string(*f);
    return std::get<symbol>(m_value).str();
}

// A symbol made from an atom that holds no symbol is the empty symbol, as in Max.
symbol::symbol(const atom& value)
    : symbol{} {
    if (const auto* s = std::get_if<symbol>(&value.m_value)) m_text = s->m_text;
}

} // namespace c74::min
