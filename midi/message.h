#pragma once
#include <cstdint>
#include <span>

namespace midi {

// One complete MIDI message as an input delivers it (SysEx framing included). The bytes are the
// MIDI library's own buffer, valid only during the callback: a callback that keeps them copies them,
// so that the library's thread, maybe a real-time one, never allocates for a message.
struct message {
    std::span<const unsigned char> bytes;
    std::int64_t timestamp = 0; // nanoseconds, as the backend counts them; 0 where it gives none
};

} // namespace midi
