#pragma once
// The number an int or bool attribute message carries. Values past the 32-bit range saturate to
// its ends instead of wrapping (poll 2147483648 must not turn polling off); a float truncates
// toward zero as the host's integer reading does.
#include "c74_min_api.h"

#include <cstdint>
#include <optional>

namespace host {

// Saturated to the int32 range.
std::int32_t saturate_int32(long long value);

// The first atom as an int32; none for a symbol (or a NaN), which is no number at all.
// The caller handles the empty list.
std::optional<std::int32_t> setting_number(const c74::min::atom& a);

} // namespace host
