#pragma once
// Display frames: one complete SysEx message each, built from a prefix letter and text. Pure.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace display {

using frame = std::vector<std::uint8_t>;

// Asks the display to flash the title it shows.
inline constexpr std::array<std::uint8_t, 3> flash_frame{0xF0, 0x66, 0xF7};

// Every V2 frame starts with these: SysEx start, manufacturer 00 5A 1E, V2 text format.
inline constexpr std::array<std::uint8_t, 5> v2_header{0xF0, 0x00, 0x5A, 0x1E, 0x01};

// 8-to-7 packing: per group of up to seven bytes, a header of their top bits, then their low bits.
frame encode7bit(std::string_view text);

// F0 prefix 20 text F7; characters of 0x80 and above become '?'.
frame build_legacy(char prefix, std::string_view text);

// F0 00 5A 1E 01 prefix encode7bit(text) F7.
frame build_v2(std::uint8_t prefix, std::string_view text);

// The frame for one display: ASCII titles and non-title prefixes in the legacy format, other
// titles as V2, or the update notice naming fw_latest where the firmware cannot show them.
frame build_for(bool is_v2, char prefix, std::string_view text, std::string_view fw_latest);

std::string update_notice(std::string_view fw_latest);

bool is_title_prefix(char prefix);
bool is_ascii(std::string_view text);
bool is_v2_frame(std::span<const std::uint8_t> bytes);

} // namespace display
