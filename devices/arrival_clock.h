#pragma once
// The clock that orders received messages across the inbound queue's lanes: read on every push, so
// it must be cheap, and monotonic across threads (a read that happens after another on any thread
// never gives a smaller value).
#include <chrono>
#include <cstdint>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <intrin.h>
#elif defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace devices {

namespace detail {

inline std::uint64_t steady_ticks() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

#if defined(_M_X64) || defined(_M_IX86) || defined(__x86_64__) || defined(__i386__)
// Only an invariant TSC ticks at one rate on every core, in every power state; the systems that
// run on it (Linux's clocksource, Windows' performance counter) also keep it in step across cores.
// Elsewhere the kernel's steady clock, which is monotonic across cores by contract.
inline bool tsc_is_invariant() {
#if defined(_MSC_VER)
    int regs[4];
    __cpuid(regs, static_cast<int>(0x80000000u));
    if (static_cast<unsigned>(regs[0]) < 0x80000007u) return false;
    __cpuid(regs, static_cast<int>(0x80000007u));
    return (static_cast<unsigned>(regs[3]) >> 8 & 1u) != 0;
#else
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(0x80000007u, &a, &b, &c, &d) && (d >> 8 & 1u) != 0;
#endif
}

inline const bool use_tsc = tsc_is_invariant();
#endif

} // namespace detail

// True where two reads a few nanoseconds apart may give the same value: a push then waits for the
// next tick before it returns, so that a later push anywhere reads a larger value.
inline bool arrival_clock_is_coarse() {
#if defined(_M_X64) || defined(_M_IX86) || defined(__x86_64__) || defined(__i386__)
    return !detail::use_tsc;
#else
    return true;
#endif
}

inline std::uint64_t arrival_clock() {
#if defined(_M_X64) || defined(_M_IX86) || defined(__x86_64__) || defined(__i386__)
    if (!detail::use_tsc) return detail::steady_ticks();
    // A tick a cycle or finer. The fence keeps the read after what this thread did before it.
    _mm_lfence();
    return __rdtsc();
#elif defined(__aarch64__) && !defined(_MSC_VER)
    // The generic timer's system counter, one for all cores by the architecture.
    std::uint64_t ticks;
    asm volatile("isb\n\tmrs %0, cntvct_el0" : "=r"(ticks) : : "memory");
    return ticks;
#else
    return detail::steady_ticks();
#endif
}

} // namespace devices
