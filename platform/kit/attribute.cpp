#include "c74/attribute.h"

namespace c74::min {

void attribute_base::set(const atoms& args) {
    std::lock_guard lock{m_owner->work_mutex()};
    const atoms value = m_setter ? m_setter(args, 0) : args;
    if (!value.empty()) store(value.front());
}

void attribute_base::set_later(const atoms& args) {
    {
        std::lock_guard lock{m_pending_mutex};
        m_pending = args;
        if (m_pending_scheduled) return; // the run already on its way takes the newest value
        m_pending_scheduled = true;
    }
    hosting::current().defer([this, alive = m_owner->alive_token()] {
        if (!alive->load()) return;
        atoms latest;
        {
            std::lock_guard lock{m_pending_mutex};
            latest = std::move(m_pending);
            m_pending_scheduled = false;
        }
        set(latest);
    });
}

} // namespace c74::min
