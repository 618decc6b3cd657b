/*
 * Runs the action at once where thread-safety or the current thread allows, and otherwise defers
 * it to the main thread.
 */
#include "c74/message.h"

#include "access.h"
#include "kit/hosting.h"

namespace c74::min {

atoms message_base::operator()(const atoms& args, const int inlet) {
    const int from = inlet == -1 ? 0 : inlet;
    const bool direct = m_threadsafety == threadsafe::yes ||
                        (m_threadsafety == threadsafe::undefined && m_owner->is_assumed_threadsafe()) ||
                        hosting::current().on_main_thread();
    if (direct) return m_action(args, from);
    // The flag is captured by value, since `this` may dangle by then.
    hosting::current().defer([this, alive = detail::access::alive(*m_owner), args, from] {
        if (alive->load()) m_action(args, from);
    });
    return {};
}

} // namespace c74::min
