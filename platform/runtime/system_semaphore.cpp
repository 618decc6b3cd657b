/*
 * Puts one counting semaphore of the operating system behind a single interface, with three bodies
 * of which the preprocessor keeps one. The constructor makes the native object and the destructor
 * frees it; in between it is held as a plain pointer. A release adds one to the count, and a timed
 * acquire turns the steady-clock deadline into the timeout its system's wait expects, then takes
 * one from the count or gives up.
 */
#include "platform/runtime/system_semaphore.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <dispatch/dispatch.h>
#else
#include <cerrno>
#include <ctime>
#include <semaphore.h>
#endif

namespace runtime {
namespace {

using clock = std::chrono::steady_clock;

// What is left of the wait, never negative.
clock::duration time_left(clock::time_point deadline) {
    const auto left = deadline - clock::now();
    // A deadline already past gives zero, so the waits below become a single poll that can still
    // take a waiting release.
    return left > clock::duration::zero() ? left : clock::duration::zero();
}

} // namespace

#if defined(_WIN32)

system_semaphore::system_semaphore(int count)
    : m_native{CreateSemaphoreW(nullptr, count, 0x7fffffff, nullptr)} {
    if (!m_native) throw std::runtime_error{"cannot make a semaphore"};
}

system_semaphore::~system_semaphore() {
    CloseHandle(m_native);
}

void system_semaphore::release() {
    ReleaseSemaphore(m_native, 1, nullptr);
}

bool system_semaphore::try_acquire_until(clock::time_point deadline) {
    // The wait counts whole milliseconds and may end a little before the steady clock's deadline.
    for (;;) {
        // Rounded up: with 0.4 ms left this waits 1 ms, where rounding down would give 0 and spin
        // until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(time_left(deadline)).count();
        // Capped below INFINITE (0xffffffff), which would never time out; the loop carries on a
        // longer wait.
        const DWORD ms = left < 0x7fffffff ? static_cast<DWORD>(left) : 0x7fffffff;
        if (WaitForSingleObject(m_native, ms) == WAIT_OBJECT_0) return true;
        if (clock::now() >= deadline) return false;
    }
}

#elif defined(__APPLE__)

system_semaphore::system_semaphore(int count)
    : m_native{dispatch_semaphore_create(count)} {
    if (!m_native) throw std::runtime_error{"cannot make a semaphore"};
}

system_semaphore::~system_semaphore() {
    dispatch_release(static_cast<dispatch_semaphore_t>(m_native));
}

void system_semaphore::release() {
    dispatch_semaphore_signal(static_cast<dispatch_semaphore_t>(m_native));
}

bool system_semaphore::try_acquire_until(clock::time_point deadline) {
    // dispatch's clock may not be the steady clock: the deadline is read again after each wait.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(time_left(deadline)).count();
        if (dispatch_semaphore_wait(static_cast<dispatch_semaphore_t>(m_native),
                                    dispatch_time(DISPATCH_TIME_NOW, left)) == 0)
            return true;
        if (clock::now() >= deadline) return false;
    }
}

#else

system_semaphore::system_semaphore(int count)
    : m_native{new sem_t} {
    sem_init(static_cast<sem_t*>(m_native), 0, static_cast<unsigned>(count));
}

system_semaphore::~system_semaphore() {
    sem_destroy(static_cast<sem_t*>(m_native));
    delete static_cast<sem_t*>(m_native);
}

void system_semaphore::release() {
    sem_post(static_cast<sem_t*>(m_native));
}

bool system_semaphore::try_acquire_until(clock::time_point deadline) {
    // An absolute time on CLOCK_MONOTONIC, taken from what is left, so that the steady clock's
    // epoch does not matter.
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(time_left(deadline)).count();
    // With tv_nsec at 700000000 and 2.5 s left, ns is 1200000000: tv_sec grows by 2 + 1 and
    // tv_nsec becomes 200000000, under the one second that the call requires.
    const auto ns = static_cast<long long>(at.tv_nsec) + left % 1000000000;
    at.tv_sec += static_cast<time_t>(left / 1000000000 + ns / 1000000000);
    at.tv_nsec = static_cast<long>(ns % 1000000000);
    for (;;) {
        if (sem_clockwait(static_cast<sem_t*>(m_native), CLOCK_MONOTONIC, &at) == 0) return true;
        // A signal handler can interrupt the wait; as the time is absolute, the same value serves
        // again.
        if (errno != EINTR) return false;
    }
}

#endif

} // namespace runtime
