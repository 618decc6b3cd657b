#pragma once
// The firmware of a display as its Identity Reply gives it, and every rule that depends on it:
// which frames it takes and which receive path it renders them with. Pure.
#include <array>
#include <cstdint>

namespace devices {

// -1 in every field until a reply gives them.
struct firmware_version {
    std::int32_t major = -1;
    std::int32_t minor = -1;
    std::int32_t patch = -1;
    std::int32_t build = -1;
};

// The release 2.0.0 kept the 1.9.2 receiver: legacy frames and the old receive path, whatever
// the thresholds say.
bool is_legacy_fork(const firmware_version& firmware);

// V2 frames from 1.9.3 upwards, except the fork. A version with a negative number (none reported)
// is legacy.
bool takes_v2(const firmware_version& firmware);

// Below fastrx (major, minor, patch), the fork, or no firmware reported: a V2 frame needs the long
// pace_cjk gap, because this receiver drops frames that arrive while it renders.
bool old_receive_path(const firmware_version& firmware, const std::array<std::int32_t, 3>& fastrx);

} // namespace devices
