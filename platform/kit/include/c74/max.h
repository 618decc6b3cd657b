#pragma once
// The few functions of Max's own C API (c74::max) that the object calls directly.
#include "c74/kit_export.h"

namespace c74::max {

// The scheduler's current time in milliseconds.
NORVA_KIT_API void clock_getftime(double* time);

} // namespace c74::max
