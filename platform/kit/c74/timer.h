#pragma once
// timer<> t {this, MIN_FUNCTION { ...; return {}; }};
// delay(ms) schedules one tick on the scheduler; a new delay replaces a pending tick, so at most one
// is pending. stop() cancels and returns only when no tick of this timer is running or can still
// start (from inside its own tick it just cancels). Destruction stops.
#include "c74/object_base.h"

namespace c74::min {

class timer_base {
public:
    timer_base(object_base* owner, function action);
    ~timer_base();
    timer_base(const timer_base&) = delete;
    timer_base& operator=(const timer_base&) = delete;

    void delay(double ms);
    void stop();
    bool running() const; // a tick is pending

    struct state;

private:
    std::shared_ptr<state> m_state;
};

template <class = void>
class timer : public timer_base {
public:
    using timer_base::timer_base;
};

} // namespace c74::min
