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

// No firmware known, or 2.0.0 whatever the threshold says, counts as the old receive path.
bool old_receive_path(const firmware_version& fw, const std::array<std::int32_t, 3>& fastrx) {
    if (fw.major < 0) return true;
    if (fw.major == 2 && fw.minor == 0 && fw.patch == 0) return true;
    const std::array<std::int32_t, 3> v{fw.major, fw.minor, fw.patch};
    return v < fastrx;
}

} // namespace

std::int32_t base_gap(std::size_t n, const pacing_settings& settings) {
    const auto bytes =
        static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::int32_t>::max()));
    return clamp32(std::int64_t{settings.pace} + bytes * settings.pace_byte / 10);
}

std::int32_t gap_after(std::span<const std::uint8_t> message, std::optional<firmware_version> firmware,
                       const pacing_settings& settings) {
    const std::int32_t base = base_gap(message.size(), settings);
    if (!is_v2_frame(message)) return base;
    if (!firmware || old_receive_path(*firmware, settings.fastrx_fw)) return settings.pace_cjk;
    return std::max(base, settings.pace_cjk_fast);
}

} // namespace display
