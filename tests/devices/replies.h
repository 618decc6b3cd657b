#pragma once
// Identity Replies as the maker's devices send them, built from their fields.
#include <cstdint>
#include <vector>

namespace devices_test {

struct reply_fields {
    char model = 'F'; // the letter after 'K'
    int major = 2;
    int minor = 0;
    int patch = 1;
    int build = 7;
    int cjk_tier = 1;
    int device_id = 0x10;
};

// F0 7E id 06 02 00 5A 1E 4B model 00 00 major minor patch build tier F7: 18 bytes.
inline std::vector<int> reply(const reply_fields& r = {}) {
    return {0xF0,    0x7E, r.device_id, 0x06,    0x02,    0x00,    0x5A,    0x1E,       0x4B,
            r.model, 0x00, 0x00,        r.major, r.minor, r.patch, r.build, r.cjk_tier, 0xF7};
}

inline std::vector<std::uint8_t> to_bytes(const std::vector<int>& ints) {
    return {ints.begin(), ints.end()};
}

} // namespace devices_test
