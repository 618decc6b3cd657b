#pragma once
// The gap the output queue leaves after a message, from that message, the firmware of the device
// it went to, and the pacing settings. Pure.
#include "devices/firmware.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace display {

struct pacing_settings {
    std::int32_t pace = 10;          // ms after every message
    std::int32_t pace_cjk = 250;     // ms after a V2 frame on the old receive path
    std::int32_t pace_cjk_fast = 20; // least ms after a V2 frame on the fixed path
    std::int32_t pace_byte = 5;      // tenths of a ms per byte
    std::array<std::int32_t, 3> fastrx_fw{1, 9, 4};
};

// pace + n * pace_byte / 10, truncating.
std::int32_t base_gap(std::size_t n, const pacing_settings& settings);

// What the gap after a message depends on besides the settings, kept for the last one sent so
// that a change of the settings can be applied to the gap under way.
struct paced_message {
    std::size_t size = 0;
    bool v2 = false;
    std::optional<devices::firmware_version> firmware; // empty: its device is no longer listed
};

paced_message paced(std::span<const std::uint8_t> message, std::optional<devices::firmware_version> firmware);

std::int32_t gap_after(const paced_message& message, const pacing_settings& settings);

// firmware is empty when the message's device is no longer in the list.
std::int32_t gap_after(std::span<const std::uint8_t> message,
                       std::optional<devices::firmware_version> firmware, const pacing_settings& settings);

} // namespace display
