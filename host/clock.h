#pragma once
// The scheduler's clock, in milliseconds, as Max keeps it.
#include "c74_min_api.h"

namespace host {

inline double now_ms() {
    double time = 0;
    c74::max::clock_getftime(&time);
    return time;
}

} // namespace host
