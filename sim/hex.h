#pragma once
// Bytes as hex text, "F0 7E 7F 06 01 F7": how the host program prints MIDI and how tests and
// scripts write it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// Upper-case pairs joined by single spaces; empty for no bytes.
std::string hex(std::span<const std::uint8_t> bytes);

// Pairs separated by blanks; throws std::invalid_argument on a token that is not hex.
std::vector<std::uint8_t> hex(std::string_view text);

} // namespace sim
