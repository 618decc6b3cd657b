#pragma once
// One line of a message script: a Max message for the box, a host directive, or nothing.
#include "apps/norva-host/directives.h"
#include "c74_min.h"

#include <stdexcept>
#include <string_view>
#include <variant>

namespace norva_host {

struct message {
    c74::min::symbol selector;
    c74::min::atoms args;
};

struct nothing {}; // a blank line or a # comment

using script_line = std::variant<nothing, message, directive>;

struct line_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws line_error for a malformed message or directive.
script_line parse_line(std::string_view line);

} // namespace norva_host
