#include "c74/timer.h"

#include <condition_variable>
#include <thread>

namespace c74::min {

struct timer_base::state {
    std::shared_ptr<std::recursive_mutex> work;
    function action;
    std::mutex mutex;
    std::condition_variable idle;
    std::uint64_t generation = 0; // a tick runs only if no delay or stop came after it was scheduled
    bool pending = false;
    bool running = false;
    bool alive = true;
    std::thread::id runner;
};

namespace {

void fire(const std::shared_ptr<timer_base::state>& s, std::uint64_t generation) {
    // Take the object's lock first, then look again: a delay or stop made while we waited wins.
    std::lock_guard work{*s->work};
    {
        std::lock_guard lock{s->mutex};
        if (!s->alive || !s->pending || generation != s->generation) return;
        s->pending = false;
        s->running = true;
        s->runner = std::this_thread::get_id();
    }
    try {
        s->action({}, 0);
    } catch (...) {
        // A tick never takes the scheduler down.
    }
    std::lock_guard lock{s->mutex};
    s->running = false;
    s->idle.notify_all();
}

} // namespace

timer_base::timer_base(object_base* owner, function action)
    : m_state{std::make_shared<state>()} {
    m_state->work = owner->shared_work_mutex();
    m_state->action = std::move(action);
}

timer_base::~timer_base() {
    stop();
    std::lock_guard lock{m_state->mutex};
    m_state->alive = false;
}

void timer_base::delay(double ms) {
    std::uint64_t generation;
    {
        std::lock_guard lock{m_state->mutex};
        if (!m_state->alive) return;
        generation = ++m_state->generation;
        m_state->pending = true;
    }
    hosting::current().schedule(ms, [s = m_state, generation] { fire(s, generation); });
}

void timer_base::stop() {
    std::unique_lock lock{m_state->mutex};
    ++m_state->generation;
    m_state->pending = false;
    // A tick that is running holds the work lock, so a caller holding it never waits here.
    if (m_state->running && m_state->runner != std::this_thread::get_id())
        m_state->idle.wait(lock, [this] { return !m_state->running; });
}

bool timer_base::running() const {
    std::lock_guard lock{m_state->mutex};
    return m_state->pending;
}

} // namespace c74::min
