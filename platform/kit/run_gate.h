#pragma once
// What a timer and a queue share: their runs go into the object under its work lock, a run that is
// no longer wanted when it gets the lock does nothing, none starts once the member is gone, and a
// cancel from another thread can wait until a run in progress has finished.
#include "c74/object_base.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace c74::min::detail {

struct run_gate {
    run_gate(object_base* owner, function a) : work{owner->shared_work_mutex()}, action{std::move(a)} {}

    // Takes the object's lock first, then asks claim (under the gate's mutex) whether this run is
    // still wanted: a delay, cancel or stop made while it waited wins.
    template <class Claim>
    void run(Claim claim) {
        std::lock_guard work_lock{*work};
        {
            std::lock_guard lock{mutex};
            if (!alive || !claim()) return;
            running = true;
            runner = std::this_thread::get_id();
        }
        try {
            action({}, 0);
        } catch (...) {
            // A run never takes the host down.
        }
        std::lock_guard lock{mutex};
        running = false;
        idle.notify_all();
    }

    // With mutex held: waits for a run in progress, unless it is the caller's own. A run in progress
    // holds the work lock, so a caller holding it never waits here.
    void wait_idle(std::unique_lock<std::mutex>& lock) {
        if (running && runner != std::this_thread::get_id()) idle.wait(lock, [this] { return !running; });
    }

    std::shared_ptr<std::recursive_mutex> work;
    function action;
    std::mutex mutex;
    std::condition_variable idle;
    bool running = false;
    bool alive = true;
    std::thread::id runner;
};

} // namespace c74::min::detail
