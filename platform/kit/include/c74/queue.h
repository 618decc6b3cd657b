#pragma once
// queue<> q {this, MIN_FUNCTION { ...; return {}; }};
// As in Min: set(), from any thread, makes the action run once later on the main thread; sets made
// before that run coalesce into it, and one made during it gets a run of its own. set() is a flag
// set, as Max's qelem_set: no lock, no allocation, so a MIDI or audio thread may call it. unset()
// cancels a pending run and returns at once: a run in progress goes on. Destruction cancels a
// pending run. The action gets no arguments and inlet -1.
#include "c74/kit_export.h"
#include "c74/object_base.h"

namespace c74::min {

class NORVA_KIT_API queue_base {
public:
    queue_base(object_base* owner, function action);
    ~queue_base();
    queue_base(const queue_base&) = delete;
    queue_base& operator=(const queue_base&) = delete;

    void set();
    void operator()() { set(); }
    void unset();

    struct state;

private:
    friend struct detail::access;
    std::shared_ptr<state> m_state;
};

template <placeholder = placeholder::none>
class queue : public queue_base {
public:
    using queue_base::queue_base;
};

} // namespace c74::min
