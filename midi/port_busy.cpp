#include "midi/port_busy.h"

namespace midi {

// Out of line, so that the type has one home and is caught as itself across libraries.
port_busy::port_busy(const std::string& text)
    : std::runtime_error{text} {}
port_busy::~port_busy() = default;

} // namespace midi
