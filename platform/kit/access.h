#pragma once
// The kit's own way into an object's private parts, for the host side of the kit.
#include "c74/object_base.h"

namespace c74::min::detail {

struct access {
    static std::shared_ptr<std::atomic<bool>> alive(const object_base& o) { return o.m_alive; }
    static const std::vector<timer_base*>& timers(const object_base& o) { return o.m_timers; }
    static const std::vector<queue_base*>& queues(const object_base& o) { return o.m_queues; }
    template <class Member>
    static auto& state(const Member& m) {
        return *m.m_state;
    }
    static bool has_setter(const attribute_base& a);
    static void store(attribute_base& a, const atom& value);
};

} // namespace c74::min::detail
