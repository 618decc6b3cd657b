#pragma once
// The bytes of an aux_send: every argument read as an integer; values outside 0-255 are not MIDI
// bytes and are left out. The whole integer is tested, so 4294967361 is not taken for 65.
#include "c74_min_api.h"

#include <vector>

namespace auxport {

inline std::vector<unsigned char> raw_bytes(const c74::min::atoms& args) {
    std::vector<unsigned char> bytes;
    for (const auto& a : args) {
        const long long value = a;
        if (value >= 0 && value <= 255) bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

} // namespace auxport
