/*
 * Compares reported version numbers; takes_v2 and old_receive_path both ask is_legacy_fork before
 * their thresholds, since 2.0.0 would otherwise rank above 1.9.3.
 */
#include "devices/firmware.h"

namespace devices {

bool is_legacy_fork(const firmware_version& firmware) {
    return firmware.major == 2 && firmware.minor == 0 && firmware.patch == 0;
}

bool takes_v2(const firmware_version& firmware) {
    if (firmware.major < 0 || firmware.minor < 0 || firmware.patch < 0) return false;
    if (is_legacy_fork(firmware)) return false;
    if (firmware.major >= 2) return true;
    // 1.9.3 and 1.10.0 pass, 1.9.2 does not.
    if (firmware.major == 1) return firmware.minor > 9 || (firmware.minor == 9 && firmware.patch >= 3);
    return false;
}

bool old_receive_path(const firmware_version& firmware, const std::array<std::int32_t, 3>& fastrx) {
    if (firmware.major < 0) return true;
    if (is_legacy_fork(firmware)) return true;
    const std::array<std::int32_t, 3> release{firmware.major, firmware.minor, firmware.patch};
    // Arrays compare field by field: with fastrx 2.1.0, 2.0.5 is old and 2.1.0 is not.
    return release < fastrx;
}

} // namespace devices
