#include "c74/timer.h"

#include "run_gate.h"

namespace c74::min {

struct timer_base::state : detail::run_gate {
    using run_gate::run_gate;
    std::uint64_t generation = 0; // a tick runs only if no delay or stop came after it was scheduled
    bool pending = false;
};

timer_base::timer_base(object_base* owner, function action)
    : m_state{std::make_shared<state>(owner, std::move(action))} {}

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
    hosting::current().schedule(ms, [s = m_state, generation] {
        s->run([&] {
            if (!s->pending || generation != s->generation) return false;
            s->pending = false;
            return true;
        });
    });
}

void timer_base::stop() {
    std::unique_lock lock{m_state->mutex};
    ++m_state->generation;
    m_state->pending = false;
    m_state->wait_idle(lock);
}

bool timer_base::running() const {
    std::lock_guard lock{m_state->mutex};
    return m_state->pending;
}

} // namespace c74::min
