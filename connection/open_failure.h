#pragma once
// What a failed open says: the MIDI layer's text, and for a port that someone else holds (ports
// are exclusive on Windows), who that may be, so that a second box on the same ports reads why.
#include "midi/port_busy.h"

#include <exception>
#include <string>

namespace connection {

inline std::string open_failure_text(const std::exception& e) {
    std::string text = e.what();
    if (dynamic_cast<const midi::port_busy*>(&e))
        text += " (held by another program or another korvane.norva box)";
    return text;
}

} // namespace connection
