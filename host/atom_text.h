#pragma once
// The one way message arguments become text: ints in decimal, floats with "%g", symbols as their
// text, joined by single spaces.
#include "c74_min_api.h"

#include <string>

namespace host {

std::string atom_str(const c74::min::atom& a);
std::string atoms_to_text(const c74::min::atoms& args);

} // namespace host
