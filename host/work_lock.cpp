#include "host/work_lock.h"

#include <exception>

namespace host {

c74::min::function work_lock::locked(c74::min::function action) const {
    return [shared = m_state, errors = m_errors,
            action = std::move(action)](const c74::min::atoms& args, const int inlet) -> c74::min::atoms {
        // Our own reference first: once the object has gone, this function may go with it while
        // we wait for the lock.
        const std::shared_ptr<state> s = shared;
        const std::lock_guard lock{s->mutex};
        if (!s->alive) return {};
        ++s->entries;
        try {
            return action(args, inlet);
        } catch (const std::exception& e) {
            *errors << "unexpected failure: " << e.what() << c74::min::endl;
        } catch (...) {
            *errors << "unexpected failure" << c74::min::endl;
        }
        return {};
    };
}

} // namespace host
