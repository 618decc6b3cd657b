#pragma once
// The real MIDI layer: libremidi, on the backend asked for or on the platform's default (the ALSA
// sequencer on Linux, CoreMIDI on macOS, WinMM on Windows).
// This header does not include libremidi, so the host needs nothing of it to pick this system.
#include "midi/backend.h"
#include "midi/export.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace midi::libremidi_backend {

struct system_options {
    // A backend by the lower-case name of libremidi's API ("jack", "alsa_seq", "coremidi", ...);
    // empty for the platform's default.
    std::string api;
    // What the user sees in the MIDI graph (a JACK or ALSA client, a CoreMIDI client).
    std::string client_name = "korvane.norva";
};

// A backend name this build does not know or was built without; the text names the ones it has.
class unknown_api : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The backends this build of libremidi has, by the names system_options::api takes.
NORVA_MIDI_API std::vector<std::string> api_names();

// Throws unknown_api.
NORVA_MIDI_API std::shared_ptr<backend::system> make_system(const system_options& options = {});

} // namespace midi::libremidi_backend
