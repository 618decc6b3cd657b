#pragma once
// A short wait on a core without giving it away: lets a producer on another core write a few more
// messages before the consumer looks again, for a bounded time.
#include <chrono>

#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86) || defined(_M_ARM64))
#include <intrin.h>
#elif defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace devices {

// The processor's hint that this is a spin: it saves power and leaves the core's other thread more.
inline void cpu_pause() {
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_pause();
#elif defined(_MSC_VER) && defined(_M_ARM64)
    __yield();
#elif defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__) || defined(__arm__)
    __asm__ __volatile__("yield");
#endif
}

// Spins for about `span`: never less, and a pause instruction's time or a clock read more.
inline void spin_pause(std::chrono::nanoseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    do {
        for (int k = 0; k < 8; ++k)
            cpu_pause();
    } while (std::chrono::steady_clock::now() < until);
}

} // namespace devices
