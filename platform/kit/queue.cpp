#include "c74/queue.h"

#include <condition_variable>
#include <thread>

namespace c74::min {

struct queue_base::state {
    std::shared_ptr<std::recursive_mutex> work;
    function action;
    std::mutex mutex;
    std::condition_variable idle;
    bool pending = false;
    bool running = false;
    bool alive = true;
    std::thread::id runner;
};

namespace {

void fire(const std::shared_ptr<queue_base::state>& s) {
    std::lock_guard work{*s->work};
    {
        std::lock_guard lock{s->mutex};
        if (!s->alive || !s->pending) return;
        // Cleared before the run, so that a request made during it gets a run of its own.
        s->pending = false;
        s->running = true;
        s->runner = std::this_thread::get_id();
    }
    try {
        s->action({}, 0);
    } catch (...) {
    }
    std::lock_guard lock{s->mutex};
    s->running = false;
    s->idle.notify_all();
}

} // namespace

queue_base::queue_base(object_base* owner, function action) : m_state{std::make_shared<state>()} {
    m_state->work = owner->shared_work_mutex();
    m_state->action = std::move(action);
}

queue_base::~queue_base() {
    unset();
    std::lock_guard lock{m_state->mutex};
    m_state->alive = false;
}

void queue_base::set() {
    {
        std::lock_guard lock{m_state->mutex};
        if (!m_state->alive || m_state->pending) return; // coalesces into the run on its way
        m_state->pending = true;
    }
    hosting::current().defer([s = m_state] { fire(s); });
}

void queue_base::unset() {
    std::unique_lock lock{m_state->mutex};
    m_state->pending = false;
    if (m_state->running && m_state->runner != std::this_thread::get_id())
        m_state->idle.wait(lock, [this] { return !m_state->running; });
}

} // namespace c74::min
