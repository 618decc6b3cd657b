/*
 * Puts ticks on the host's scheduler and drops those that were overtaken. delay() hands the host a
 * callback that holds the shared state and a generation number; when it fires, it claims the tick
 * under the mutex, then runs the action there or through one deferred main-thread run.
 */
#include "c74/timer.h"

#include "access.h"
#include "kit/hosting.h"
#include "run_gate.h"

namespace c74::min {

struct timer_base::state : detail::run_gate {
    state(timer_options o, function a)
        : run_gate{std::move(a)}
        , options{o} {}
    const timer_options options;
    std::uint64_t generation = 0; // a tick runs only if no delay or stop came after it was scheduled
    bool pending = false;
    bool deferred_pending = false; // defer_delivery: a main-thread run is on its way
};

timer_base::timer_base(object_base* owner, timer_options options, function action)
    : m_state{std::make_shared<state>(options, std::move(action))} {
    owner->add(this);
}

timer_base::~timer_base() {
    std::lock_guard lock{m_state->mutex};
    m_state->pending = false;
    m_state->alive = false;
}

void timer_base::delay(double duration_in_ms) {
    std::uint64_t generation;
    {
        std::lock_guard lock{m_state->mutex};
        if (!m_state->alive) return;
        // delay(100) then delay(50) on a new timer take generations 1 and 2: the callback for 1
        // finds 2 and does nothing.
        generation = ++m_state->generation;
        m_state->pending = true;
    }
    hosting::current().schedule(duration_in_ms, [s = m_state, generation] {
        // Needs the mutex held: run() calls it so, and the deferred path locks first.
        const auto due = [&] {
            if (!s->pending || generation != s->generation) return false;
            s->pending = false;
            return true;
        };
        if (s->options == timer_options::deliver_on_scheduler) {
            s->run(due);
            return;
        }
        // As Min's qelem: one main-thread run however many ticks came before it.
        {
            std::lock_guard lock{s->mutex};
            // due() comes before the deferred_pending test, so a tick that coalesces is still used
            // up.
            if (!s->alive || !due() || s->deferred_pending) return;
            s->deferred_pending = true;
        }
        hosting::current().defer([s] {
            // The flag is cleared before the action starts, so a tick during it can order another
            // run.
            s->run([&] {
                s->deferred_pending = false;
                return true;
            });
        });
    });
}

void timer_base::stop() {
    std::lock_guard lock{m_state->mutex};
    ++m_state->generation;
    m_state->pending = false;
}

void timer_base::tick() {
    // Bypasses the gate, so a pending tick stays pending.
    m_state->action({}, -1);
}

bool timer_base::should_defer() const {
    return m_state->options == timer_options::defer_delivery;
}

bool hosting::pending(const timer_base& timer) {
    auto& s = detail::access::state(timer);
    std::lock_guard lock{s.mutex};
    return s.pending;
}

std::vector<timer_base*> hosting::timers(const object_base& object) {
    return detail::access::timers(object);
}

} // namespace c74::min
