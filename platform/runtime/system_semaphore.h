#pragma once
// A semaphore of the system's own, for the main thread's wake-up: release() never takes a lock or
// waits, so any thread may call it, and a timed wait sleeps in the kernel until its release or its
// deadline, with no wake-up in between (the standard library's semaphores poll on a timed wait:
// libstdc++ every 64 ms, libc++ more often still, so a release is seen only when a poll comes).
#include <chrono>

namespace runtime {

class system_semaphore {
public:
    explicit system_semaphore(int count);
    ~system_semaphore();
    system_semaphore(const system_semaphore&) = delete;
    system_semaphore& operator=(const system_semaphore&) = delete;

    void release();
    // True if a release was taken, false once the deadline has passed.
    bool try_acquire_until(std::chrono::steady_clock::time_point deadline);

private:
    // The system's semaphore: a sem_t (Linux), a HANDLE (Windows), a dispatch_semaphore_t (macOS).
    void* m_native;
};

} // namespace runtime
