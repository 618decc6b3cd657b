#pragma once
// timer<> t {this, MIN_FUNCTION { ...; return {}; }};
// As in Min: delay(ms) schedules one tick on the scheduler (a new delay replaces a pending tick, so
// at most one is pending); the tick runs on the scheduler thread, or with
// timer<timer_options::defer_delivery> later on the main thread. stop() cancels a pending tick and
// returns at once: a tick already running goes on, and one the scheduler has already taken up may
// still start. tick() runs the action now. The action gets no arguments and inlet -1.
#include "c74/kit_export.h"
#include "c74/object_base.h"

namespace c74::min {

enum class timer_options { deliver_on_scheduler, defer_delivery };

class NORVA_KIT_API timer_base {
public:
    ~timer_base();
    timer_base(const timer_base&) = delete;
    timer_base& operator=(const timer_base&) = delete;

    void delay(double duration_in_ms);
    void stop();
    void tick();
    void operator()() { tick(); }
    bool should_defer() const;

    struct state;

protected:
    timer_base(object_base* owner, timer_options options, function action);

private:
    friend struct detail::access;
    std::shared_ptr<state> m_state;
};

template <timer_options options = timer_options::deliver_on_scheduler>
class timer : public timer_base {
public:
    timer(object_base* owner, function action)
        : timer_base{owner, options, std::move(action)} {}
};

} // namespace c74::min
