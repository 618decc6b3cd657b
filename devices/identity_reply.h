#pragma once
// The Identity Reply of the maker's displays and controllers, read from a received SysEx message.
// Pure: no object, no record.
#include "devices/firmware.h"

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
    firmware_version firmware;
    bool is_v2 = false;
    std::int32_t cjk_tier = 0;
};

// Empty for anything that is not an Identity Reply of a known model: a foreign or short header,
// or no 'K' followed by 'F', 'Z' or 'V' anywhere in the message.
std::optional<identity_reply> parse_identity_reply(const std::vector<int>& bytes);

} // namespace devices
