/*
 * Sorts an atom by type, then brings its number into the int32 range: floats are truncated and
 * clamped as doubles, ints go through saturate_int32, and other types give no number.
 */
#include "host/setting_number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host {

namespace {

constexpr auto int32_min = std::numeric_limits<std::int32_t>::min();
constexpr auto int32_max = std::numeric_limits<std::int32_t>::max();

} // namespace

std::int32_t saturate_int32(long long value) {
    // Clamped while still a long long, so 2147483648 becomes 2147483647 before the cast narrows
    // it.
    return static_cast<std::int32_t>(std::clamp<long long>(value, int32_min, int32_max));
}

std::optional<std::int32_t> setting_number(const c74::min::atom& a) {
    using c74::min::message_type;
    if (a.type() == message_type::float_argument) {
        const double v = a;
        // A NaN would pass through the clamp unchanged, and casting it is undefined.
        if (std::isnan(v)) return std::nullopt;
        // Clamped as a double first: converting an out-of-range double to an integer is undefined.
        return static_cast<std::int32_t>(std::clamp<double>(std::trunc(v), int32_min, int32_max));
    }
    if (a.type() != message_type::int_argument) return std::nullopt;
    const long long v = a;
    return saturate_int32(v);
}

} // namespace host
