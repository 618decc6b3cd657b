#pragma once
// The bytes of an aux_send: every argument read as an integer; values outside 0-255 are not MIDI
// bytes and are left out.
#include "c74_min.h"

#include <cstdint>
#include <vector>

namespace auxport {

inline std::vector<unsigned char> raw_bytes(const c74::min::atoms& args) {
    std::vector<unsigned char> bytes;
    for (const auto& a : args) {
        const auto value = static_cast<std::int32_t>(a.as_int());
        if (value >= 0 && value <= 255) bytes.push_back(static_cast<unsigned char>(value));
    }
    return bytes;
}

} // namespace auxport
