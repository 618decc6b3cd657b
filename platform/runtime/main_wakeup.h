#pragma once
// Wakes the main thread waiting in the runtime's advance() on the real clock, and the scheduler
// thread waiting for its next event. A wake may come from
// a thread that must not wait for a lock, so no condition variable (whose notifier would have to
// take the mutex not to be missed): an atomic and the system's semaphore, whose timed wait sleeps
// until the wake or the deadline.
#include "platform/runtime/system_semaphore.h"

#include <atomic>

namespace runtime {

template <class Semaphore = system_semaphore>
class main_wakeup {
public:
    // Any thread, once the task is handed over.
    void wake() {
        if (!m_sent.exchange(true)) m_semaphore.release();
    }

    // The main thread: returns once has_work() is true, a wake comes or the deadline passes. A wake
    // sent while the tasks ran is taken here too, ending this wait at once: the flag is cleared
    // only once its release is taken, so no second release can come before it: the count stays at
    // most 1, and one wake ends one wait, never two.
    template <class TimePoint, class HasWork>
    void wait_until(TimePoint deadline, HasWork has_work) {
        if (has_work()) return;
        // An exchange, not a store: it reads what a later waker wrote, whose task is then seen.
        if (m_semaphore.try_acquire_until(deadline)) m_sent.exchange(false);
    }

private:
    Semaphore m_semaphore{0};
    // A release is made or on its way, and not yet taken: the count stays at most 1.
    std::atomic<bool> m_sent{false};
};

} // namespace runtime
