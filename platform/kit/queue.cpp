#include "c74/queue.h"

#include "access.h"
#include "kit/hosting.h"
#include "run_gate.h"

#include <atomic>

namespace c74::min {

// set() may come on a thread that must not allocate or wait (a MIDI library's), as Max's
// qelem_set is a flag set: it touches only atomics, and posts the state itself to the host.
struct queue_base::state final : detail::run_gate, hosting::main_task {
    using run_gate::run_gate;

    void run() override {
        const auto keep = release();
        // Cleared before the run, so that a request made during it gets a run of its own.
        detail::run_gate::run([&] { return pending.exchange(false); });
    }
    void discard() noexcept override { release(); }

    // The host is done with the state: it may be posted again, and lives on only as long as the
    // queue (or the run under way) does.
    std::shared_ptr<state> release() {
        auto kept = std::move(self);
        posted.store(false);
        return kept;
    }

    // Sequentially consistent, as each side writes one and then reads the other: a set() that
    // finds the state still posted is then seen by the run that clears `posted`.
    std::atomic<bool> pending{false}; // a run is wanted
    std::atomic<bool> posted{false};  // with the host, on its way to a run
    std::shared_ptr<state> self;      // while posted: the queue may go first
};

queue_base::queue_base(object_base* owner, function action)
    : m_state{std::make_shared<state>(std::move(action))} {
    owner->add(this);
}

queue_base::~queue_base() {
    std::lock_guard lock{m_state->mutex};
    m_state->pending.store(false);
    m_state->alive = false;
}

void queue_base::set() {
    auto& s = *m_state;
    if (s.pending.exchange(true)) return; // coalesces into the run on its way
    // After an unset() the state may still be posted: that post serves this request.
    if (s.posted.exchange(true)) return;
    s.self = m_state; // a count, no allocation; the last run dropped its own
    hosting::current().post(s);
}

void queue_base::unset() {
    m_state->pending.store(false);
}

bool hosting::pending(const queue_base& queue) {
    return detail::access::state(queue).pending.load();
}

void hosting::run_now(queue_base& queue) {
    detail::access::state(queue).action({}, -1);
}

std::vector<queue_base*> hosting::queues(const object_base& object) {
    return detail::access::queues(object);
}

} // namespace c74::min
