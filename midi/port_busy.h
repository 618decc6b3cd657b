#pragma once
// A port that exists but cannot be opened because someone else has it open: another program, or
// another box of this object. Systems with exclusive ports (Windows) refuse a second open so. The
// object can then say why, whatever text the backend gives.
#include "midi/export.h"

#include <stdexcept>
#include <string>

namespace midi {

class NORVA_MIDI_API port_busy : public std::runtime_error {
public:
    explicit port_busy(const std::string& text);
    ~port_busy() override;
};

} // namespace midi
