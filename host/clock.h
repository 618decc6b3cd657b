#pragma once
// The scheduler's clock, in milliseconds, as the host keeps it.
#include "c74_min.h"

namespace host {

inline double now_ms() {
    return c74::min::hosting::current().now_ms();
}

} // namespace host
