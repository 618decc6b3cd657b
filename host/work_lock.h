#pragma once
// The object's one work lock. Min runs message handlers and attribute setters on the main thread
// and timer ticks on the scheduler thread at the same time, and its timer stop() and queue unset()
// do not wait for a run in progress. So the object serialises its own work here, and every run
// shares the lock's state: a tick that comes after the object has gone finds it retired and
// touches nothing.
#include "c74_min_api.h"
#include "host/console.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace host {

class work_lock {
public:
    // Failures that escape an action are posted to errors.
    explicit work_lock(console& errors)
        : m_errors{&errors} {}
    work_lock(const work_lock&) = delete;
    work_lock& operator=(const work_lock&) = delete;

    // The action as Min should call it: under the lock, not at all once the object has retired,
    // and with anything it throws posted as an error line (nothing in Max would catch it).
    c74::min::function locked(c74::min::function action) const;

    // The lock, for the destructor (and tests). Recursive: a handler may call another.
    std::unique_lock<std::recursive_mutex> hold() const { return std::unique_lock{m_state->mutex}; }
    // With the lock held: from now on every action finds the object gone.
    void retire() { m_state->alive = false; }
    // How many actions have entered the lock, for tests that check every action takes it.
    std::uint64_t entries() const { return m_state->entries; }

private:
    struct state {
        std::recursive_mutex mutex;
        bool alive = true;
        std::uint64_t entries = 0;
    };
    std::shared_ptr<state> m_state = std::make_shared<state>();
    console* m_errors;
};

} // namespace host
