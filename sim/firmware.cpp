/*
 * Turns firmware text into a comparable version and derives from it which frames a display takes
 * and how it receives them. Parsing is strict: "2.0" and "2.0.1b" both give nullopt.
 */
#include "sim/firmware.h"

#include <charconv>

namespace sim {
namespace {

// Sorts above both thresholds below yet has neither ability, so each test must exclude it by name.
constexpr firmware_version fork_2_0_0{2, 0, 0};

// Reads one number 0..127 and the separator after it (none after the last one).
bool read_part(std::string_view& text, int& value, bool last) {
    const auto* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts a minus sign, hence the lower bound.
    if (error != std::errc{} || next == text.data() || value < 0 || value > 127) return false;
    text.remove_prefix(static_cast<std::size_t>(next - text.data()));
    if (last) return text.empty();
    if (text.empty() || text.front() != '.') return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::optional<firmware_version> parse_firmware(std::string_view text) {
    firmware_version v;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    if (!read_part(text, v.major, false) || !read_part(text, v.minor, false) ||
        !read_part(text, v.patch, true))
        return std::nullopt;
    return v;
}

bool takes_v2(firmware_version v) {
    return v >= firmware_version{1, 9, 3} && v != fork_2_0_0;
}

// 1.9.3 takes V2 frames but still fails this test.
bool has_fast_rx(firmware_version v) {
    return v >= firmware_version{1, 9, 4} && v != fork_2_0_0;
}

} // namespace sim
