#pragma once
// What the kit needs from the application that hosts it (the runtime plays that part here).
// The runtime installs one services object before any box exists.
#include "c74/atom.h"

#include <cstddef>
#include <functional>
#include <string>

namespace c74::min {

class object_base;

enum class line_kind { post, warning, error };

namespace hosting {

class services {
public:
    virtual ~services() = default;
    // Whether the caller is on the host's main thread.
    virtual bool on_main_thread() const = 0;
    // Run a task later on the main thread; tasks run in the order they were deferred.
    virtual void defer(std::function<void()> task) = 0;
    // Run a tick after delay_ms on the scheduler. Never called with a lock of the host held.
    virtual void schedule(double delay_ms, std::function<void()> tick) = 0;
    // The scheduler's clock, in milliseconds.
    virtual double now_ms() const = 0;
    virtual void console(const object_base& owner, line_kind kind, const std::string& text) = 0;
    virtual void outlet(const object_base& owner, std::size_t index, const atoms& values) = 0;
};

// The installed services; a bare stand-in (everything on the calling thread, console to stderr)
// until the runtime installs its own.
services& current();
void install(services* s);

} // namespace hosting
} // namespace c74::min
