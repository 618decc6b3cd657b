#pragma once
#include <cstdint>
#include <vector>

namespace midi {

// One complete MIDI message as an input delivers it (SysEx framing included).
struct message {
    std::vector<unsigned char> bytes;
    std::int64_t timestamp = 0;
};

} // namespace midi
