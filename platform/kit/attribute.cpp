/*
 * Applies new attribute values, either at once or in a run deferred through the host. Both routes
 * end in set_now, which passes the atoms through the setter, if there is one, and stores the first
 * atom of the result.
 */
#include "c74/attribute.h"

#include "access.h"
#include "kit/hosting.h"

namespace c74::min {

void attribute_base::set(const atoms& args) {
    const bool direct = m_threadsafety == threadsafe::yes ||
                        (m_threadsafety == threadsafe::undefined && m_owner->is_assumed_threadsafe()) ||
                        hosting::current().on_main_thread();
    if (direct)
        set_now(args);
    else
        set_later(args);
}

void attribute_base::set_now(const atoms& args) {
    const atoms value = m_setter ? m_setter(args, -1) : args;
    // If the setter returns 5 and 7, 5 is stored; if it returns nothing, the old value stays.
    if (!value.empty()) store(value.front());
}

void attribute_base::set_later(const atoms& args) {
    {
        std::lock_guard lock{m_pending_mutex};
        // With 1, 2 and 3 set before the run, a single run applies 3.
        m_pending = args;
        if (m_pending_scheduled) return; // the run already on its way takes the newest value
        m_pending_scheduled = true;
    }
    hosting::current().defer([this, alive = detail::access::alive(*m_owner)] {
        // The flag is held by the lambda itself, so it can be read when the owner is gone; no
        // member may be touched before it.
        if (!alive->load()) return;
        atoms latest;
        {
            std::lock_guard lock{m_pending_mutex};
            latest = std::move(m_pending);
            // Reset under the lock that takes the value, so a later value schedules a new run.
            m_pending_scheduled = false;
        }
        // Outside the lock, so a setter may call set_later without deadlock.
        set_now(latest);
    });
}

bool detail::access::has_setter(const attribute_base& a) {
    return static_cast<bool>(a.m_setter);
}

bool hosting::has_setter(const attribute_base& attribute) {
    return detail::access::has_setter(attribute);
}

void detail::access::store(attribute_base& a, const atom& value) {
    a.store(value);
}

void hosting::store_behind_setter(attribute_base& attribute, const atom& value) {
    detail::access::store(attribute, value);
}

} // namespace c74::min
