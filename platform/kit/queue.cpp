#include "c74/queue.h"

#include "run_gate.h"

namespace c74::min {

struct queue_base::state : detail::run_gate {
    using run_gate::run_gate;
    bool pending = false;
};

queue_base::queue_base(object_base* owner, function action)
    : m_state{std::make_shared<state>(owner, std::move(action))} {}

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
    hosting::current().defer([s = m_state] {
        s->run([&] {
            // Cleared before the run, so that a request made during it gets a run of its own.
            const bool wanted = s->pending;
            s->pending = false;
            return wanted;
        });
    });
}

void queue_base::unset() {
    std::unique_lock lock{m_state->mutex};
    m_state->pending = false;
    m_state->wait_idle(lock);
}

} // namespace c74::min
