#pragma once
#include "midi/backend.h"
#include "midi/export.h"

#include <memory>

namespace midi {

// The process's MIDI system. Until one is chosen (or after set_system(nullptr)) it is libremidi when
// the MIDI layer was built with it, else the do-nothing backend (no ports).
NORVA_MIDI_API void set_system(std::shared_ptr<backend::system> system);
NORVA_MIDI_API std::shared_ptr<backend::system> current_system();

} // namespace midi
