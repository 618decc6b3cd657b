/*
 * Reduces a message to its size, format and firmware, then turns that and the settings into
 * milliseconds, so the bytes are not needed to work the gap out again.
 */
#include "display/pacing.h"

#include "display/frames.h"

#include <algorithm>
#include <limits>

namespace display {
namespace {

// Settings are unbounded ints; wide arithmetic keeps extreme values from overflowing.
std::int32_t clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::int32_t base_gap(std::size_t n, const pacing_settings& settings) {
    // Capped so that the product with a 32-bit setting fits in 64 bits.
    const auto bytes =
        static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
    // Multiplied before dividing: at the defaults, 25 bytes give 10 + 125 / 10 = 22.
    return clamp32(std::int64_t{settings.pace} + bytes * settings.pace_byte / 10);
}

paced_message paced(std::span<const std::uint8_t> message,
                    std::optional<devices::firmware_version> firmware) {
    return {message.size(), is_v2_frame(message), firmware};
}

std::int32_t gap_after(const paced_message& message, const pacing_settings& settings) {
    const std::int32_t base = base_gap(message.size, settings);
    if (!message.v2) return base;
    // Unknown firmware counts as old; this gap replaces the base, whatever the frame's size.
    if (!message.firmware || devices::old_receive_path(*message.firmware, settings.fastrx_fw))
        return settings.pace_cjk;
    // At the defaults, 10 bytes wait 20, not 15; 40 bytes wait 30.
    return std::max(base, settings.pace_cjk_fast);
}

std::int32_t gap_after(std::span<const std::uint8_t> message,
                       std::optional<devices::firmware_version> firmware, const pacing_settings& settings) {
    return gap_after(paced(message, firmware), settings);
}

} // namespace display
