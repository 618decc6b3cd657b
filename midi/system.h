#pragma once
#include "midi/backend.h"

#include <memory>

namespace midi {

// The process's MIDI system. Until one is chosen (or after set_system(nullptr)) it is libremidi when
// the MIDI layer was built with it, else the do-nothing backend (no ports).
void set_system(std::shared_ptr<backend::system> system);
std::shared_ptr<backend::system> current_system();

} // namespace midi
