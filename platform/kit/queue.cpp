#include "c74/queue.h"

#include "access.h"
#include "kit/hosting.h"
#include "run_gate.h"

namespace c74::min {

struct queue_base::state : detail::run_gate {
    using run_gate::run_gate;
    bool pending = false;
};

queue_base::queue_base(object_base* owner, function action)
    : m_state{std::make_shared<state>(std::move(action))} {
    owner->add(this);
}

queue_base::~queue_base() {
    std::lock_guard lock{m_state->mutex};
    m_state->pending = false;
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
    std::lock_guard lock{m_state->mutex};
    m_state->pending = false;
}

bool hosting::pending(const queue_base& queue) {
    auto& s = detail::access::state(queue);
    std::lock_guard lock{s.mutex};
    return s.pending;
}

void hosting::run_now(queue_base& queue) {
    detail::access::state(queue).action({}, -1);
}

std::vector<queue_base*> hosting::queues(const object_base& object) {
    return detail::access::queues(object);
}

} // namespace c74::min
