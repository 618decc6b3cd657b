#pragma once
// Firmware versions as rigs write them ("2.0.1") and what a version means for a display.
#include <optional>
#include <string_view>

namespace sim {

struct firmware_version {
    int major = 0, minor = 0, patch = 0;
    auto operator<=>(const firmware_version&) const = default;
};

// "M.m.p", each number 0..127 (it travels in one SysEx data byte); anything else gives nullopt.
std::optional<firmware_version> parse_firmware(std::string_view text);

// V2 frames are understood from 1.9.3 upwards; 2.0.0 is a fork of the legacy line.
bool takes_v2(firmware_version v);
// The fixed receive path (no frames lost while rendering) came with 1.9.4; 2.0.0 lacks it too.
bool has_fast_rx(firmware_version v);

} // namespace sim
