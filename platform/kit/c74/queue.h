#pragma once
// queue<> q {this, MIN_FUNCTION { ...; return {}; }};
// set(), from any thread, makes the action run once later on the main thread; sets made before
// that run coalesce into it. unset() cancels a pending run and returns only when no run is in
// progress (from inside its own run it just cancels). Destruction unsets.
#include "c74/object_base.h"

namespace c74::min {

class queue_base {
public:
    queue_base(object_base* owner, function action);
    ~queue_base();
    queue_base(const queue_base&) = delete;
    queue_base& operator=(const queue_base&) = delete;

    void set();
    void unset();

    struct state;

private:
    std::shared_ptr<state> m_state;
};

template <class = void>
class queue : public queue_base {
public:
    using queue_base::queue_base;
};

} // namespace c74::min
