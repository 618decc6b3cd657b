#pragma once
// Max message-box syntax: tokens separated by blanks; an integer token is an int, a decimal number
// a float, anything else a symbol; double quotes make one symbol with spaces (backslash escapes
// a quote or a backslash inside them).
#include "c74_min.h"

#include <stdexcept>
#include <string_view>

namespace runtime {

struct parse_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws parse_error for an unterminated quote.
c74::min::atoms parse_atoms(std::string_view line);

// Text of one atom: an int in decimal, a float with "%g", a symbol its own text.
std::string atom_text(const c74::min::atom& a);
inline bool is_symbol(const c74::min::atom& a) {
    return a.type() == c74::min::message_type::symbol_argument;
}

// Text of atoms as a host prints them: symbols with a space or a double quote are quoted and
// escaped; floats with "%g".
std::string format_atoms(const c74::min::atoms& values);

} // namespace runtime
