#pragma once
// What a timer and a queue share: a run that is no longer wanted when it comes does nothing, and
// none starts once the member is gone. Nothing here waits for a run, takes a lock of the object or
// catches what the action throws: Min does none of these, so an object that needs them does them
// itself.
#include "c74/object_base.h"

#include <mutex>

namespace c74::min::detail {

struct run_gate {
    explicit run_gate(function a)
        : action{std::move(a)} {}

    // Asks claim (under the gate's mutex) whether this run is still wanted, then runs the action
    // with the mutex released.
    template <class Claim>
    void run(Claim claim) {
        {
            std::lock_guard lock{mutex};
            if (!alive || !claim()) return;
        }
        action({}, -1);
    }

    const function action;
    std::mutex mutex;
    bool alive = true;
};

} // namespace c74::min::detail
