#pragma once
// The real MIDI layer: libremidi, on the first backend it finds (ALSA on Linux, CoreMIDI on macOS).
// This header does not include libremidi, so the host needs nothing of it to pick this system.
#include "midi/backend.h"

#include <memory>

namespace midi::libremidi_backend {

std::shared_ptr<backend::system> make_system();

} // namespace midi::libremidi_backend
