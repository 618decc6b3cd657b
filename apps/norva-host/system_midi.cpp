/*
 * Decides at compile time between the libremidi adapter and a function that just throws, with
 * NORVA_HAVE_LIBREMIDI as the switch.
 */
#include "apps/norva-host/system_midi.h"

#include <stdexcept>

#ifndef NORVA_HAVE_LIBREMIDI
// Undefined counts as 0, because system_midi_built_in() also uses the macro as a value.
#define NORVA_HAVE_LIBREMIDI 0
#endif
#if NORVA_HAVE_LIBREMIDI
#include "midi/libremidi/libremidi_system.h"
#endif

namespace norva_host {

bool system_midi_built_in() {
    return NORVA_HAVE_LIBREMIDI != 0;
}

std::shared_ptr<midi::backend::system> make_system_midi([[maybe_unused]] const std::string& api) {
#if NORVA_HAVE_LIBREMIDI
    midi::libremidi_backend::system_options options;
    options.api = api;
    options.client_name = "norva-host";
    try {
        // An unknown backend is rethrown with the option in front, as in "--midi system:foo: ...";
        // other exceptions pass through unchanged.
        return midi::libremidi_backend::make_system(options);
    } catch (const midi::libremidi_backend::unknown_api& e) {
        throw std::runtime_error{"--midi system:" + api + ": " + e.what()};
    }
#else
    throw std::runtime_error{
        "this build has no system MIDI (it was built without libremidi); use --midi sim, or rebuild with "
        "-DNORVA_LIBREMIDI=ON with libremidi installed, or with -DLIBREMIDI_SOURCE_DIR=/path/to/libremidi"};
#endif
}

} // namespace norva_host
