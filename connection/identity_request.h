#pragma once
// The universal Identity Request, addressed to all devices: F0 7E 7F 06 01 F7.
#include <cstdint>
#include <vector>

namespace connection {

inline const std::vector<std::uint8_t> identity_request{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

} // namespace connection
