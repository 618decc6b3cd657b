#pragma once
// The Identity Reply of the maker's displays and controllers, read from a received SysEx message.
// Pure: no object, no record.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devices {

// Device ID byte of a reply that a display sends by itself after booting.
inline constexpr int boot_announcement_id = 0;

struct identity_reply {
    std::string code;  // "KF", "KZ" or "KV"
    int device_id = 0; // byte 2: boot_announcement_id, or the ID of a device answering a request
    std::int32_t fw_major = -1;
    std::int32_t fw_minor = -1;
    std::int32_t fw_patch = -1;
    std::int32_t fw_build = -1;
    bool is_v2 = false;
    std::int32_t cjk_tier = 0;
};

// Empty for anything that is not an Identity Reply of a known model: a foreign or short header,
// or no 'K' followed by 'F', 'Z' or 'V' anywhere in the message.
std::optional<identity_reply> parse_identity_reply(const std::vector<int>& bytes);

// V2 frames from 1.9.3 upwards, except exactly 2.0.0 (a fork that kept the 1.9.2 receiver).
// A version with a negative number (none reported) is legacy.
bool takes_v2(std::int32_t major, std::int32_t minor, std::int32_t patch);

// The 2.0.0 fork, named in the identity line.
bool is_legacy_fork(std::int32_t major, std::int32_t minor, std::int32_t patch);

} // namespace devices
