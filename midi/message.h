#pragma once
#include <vector>

namespace midi {

// One complete MIDI message as an input delivers it (SysEx framing included).
struct message {
    std::vector<unsigned char> bytes;
};

} // namespace midi
