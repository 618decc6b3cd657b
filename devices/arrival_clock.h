#pragma once
// The clock that orders received messages across the inbound queue's lanes: read on every push, so
// it must be cheap, and monotonic across threads (a read that happens after another on any thread
// never gives a smaller value).
#include <chrono>
#include <cstdint>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#elif defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace devices {

// True where two reads a few nanoseconds apart may give the same value: a push then waits for the
// next tick before it returns, so that a later push anywhere reads a larger value.
#if defined(_M_X64) || defined(_M_IX86) || defined(__x86_64__) || defined(__i386__)
inline constexpr bool arrival_clock_is_coarse = false;
#else
inline constexpr bool arrival_clock_is_coarse = true;
#endif

inline std::uint64_t arrival_clock() {
#if defined(_M_X64) || defined(_M_IX86) || defined(__x86_64__) || defined(__i386__)
    // The invariant TSC: the same count on every core, a tick a cycle or finer. The fence keeps
    // the read after what this thread did before it.
    _mm_lfence();
    return __rdtsc();
#elif defined(__aarch64__) && !defined(_MSC_VER)
    std::uint64_t ticks;
    asm volatile("isb\n\tmrs %0, cntvct_el0" : "=r"(ticks) : : "memory");
    return ticks;
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

} // namespace devices
