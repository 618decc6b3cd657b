#pragma once
// The operating system's MIDI, through the libremidi adapter when this build has it.
#include "midi/backend.h"

#include <memory>

namespace norva_host {

bool system_midi_built_in();

// Throws std::runtime_error when this build has no system MIDI (saying how to get it) or the
// adapter cannot start.
std::shared_ptr<midi::backend::system> make_system_midi();

} // namespace norva_host
