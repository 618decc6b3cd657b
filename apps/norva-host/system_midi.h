#pragma once
// The operating system's MIDI, through the libremidi adapter when this build has it.
#include "midi/backend.h"

#include <memory>
#include <string>

namespace norva_host {

bool system_midi_built_in();

// libremidi on the named backend (empty: its default), under norva-host's own client name.
// Throws std::runtime_error when this build has no system MIDI (saying how to get it), or does not
// have that backend (naming the ones it has).
std::shared_ptr<midi::backend::system> make_system_midi(const std::string& api);

} // namespace norva_host
