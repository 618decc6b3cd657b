/*
 * Turns atoms into text one by one, formatting floats itself and leaving other types to the atom's
 * string conversion.
 */
#include "host/atom_text.h"

#include <cstdio>

namespace host {

std::string atom_str(const c74::min::atom& a) {
    if (a.type() == c74::min::message_type::float_argument) {
        // "%g" keeps six significant digits, so 1234567.0 gives 1.23457e+06, well within 32
        // characters.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", double(a));
        return buffer;
    }
    // An int in decimal, a symbol its text.
    const std::string text = a;
    return text;
}

std::string atoms_to_text(const c74::min::atoms& args) {
    std::string text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ' ';
        text += atom_str(args[i]);
    }
    return text;
}

} // namespace host
