#pragma once
// The runtime plays the Max application: it loads plug-ins and calls their ext_main, creates boxes
// from box text, owns the main thread and the scheduler, and receives console lines and outlet
// sends. It never holds a lock of its own while it runs a tick, a task or an event.
//
// Two clocks:
//  - real: the thread that built the runtime is the main thread (it runs deferred tasks when it
//    calls run_for / run_until_idle); ticks and events run on a scheduler thread of their own.
//  - virtual: time moves only in advance(); due ticks, events and main-thread tasks run in time
//    order on the advancing thread, which is the main thread.
#include "kit/hosting.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace runtime {

enum class clock_mode { real, virtual_time };

class runtime;

// One box of a patch: an instance of a registered class.
class box {
public:
    ~box(); // destroys the object, as when its patch closes
    box(const box&) = delete;
    box& operator=(const box&) = delete;

    const std::string& class_name() const;
    c74::min::object_base& object() const { return *m_object; }

    // A message to the box's inlet, from any thread (off the main thread the kit defers it).
    void send(const c74::min::symbol& selector, const c74::min::atoms& args = {}) const;

private:
    friend class runtime;
    explicit box(std::unique_ptr<c74::min::object_base> object)
        : m_object{std::move(object)} {}
    std::unique_ptr<c74::min::object_base> m_object;
};

class runtime final : public c74::min::hosting::services {
public:
    using outlet_listener =
        std::function<void(const c74::min::object_base&, std::size_t, const c74::min::atoms&)>;
    using console_listener =
        std::function<void(const c74::min::object_base&, c74::min::line_kind, const std::string&)>;

    explicit runtime(clock_mode mode);
    ~runtime() override;
    runtime(const runtime&) = delete;
    runtime& operator=(const runtime&) = delete;

    clock_mode mode() const { return m_mode; }

    // Opens a plug-in module and calls its ext_main. Throws std::runtime_error with the reason.
    void load_module(const std::string& path);

    // "korvane.norva @poll 50 @probe_ports 0": plain arguments go to the constructor, attribute
    // arguments are applied after it. Throws std::runtime_error for an unknown class.
    std::unique_ptr<box> create_box(std::string_view box_text);

    // Listeners, called on the thread that sends or posts. Set them before creating boxes.
    void on_outlet(outlet_listener listener) { m_on_outlet = std::move(listener); }
    void on_console(console_listener listener) { m_on_console = std::move(listener); }

    // An event on the scheduler's clock that is no object's tick (a simulated device answering).
    void at(double delay_ms, std::function<void()> event) { schedule(delay_ms, std::move(event)); }

    // Virtual clock: move time forward by ms, running everything that falls due, in order.
    // Real clock: run main-thread tasks for ms of real time.
    void advance(double ms);
    // Run the main-thread tasks that are waiting (virtual: advance(0)).
    void run_pending() { advance(0); }
    // Run main-thread tasks as they are handed over, sleeping in between with no deadline, until
    // done() is true after a run; the virtual clock does not move. For a host fed by other threads.
    void run_until(const std::function<bool()>& done);
    // A task for the main thread, from any thread.
    void post(std::function<void()> task) { defer(std::move(task)); }
    // How many main-thread tasks (deferred and posted) have run: the work an idle main thread
    // has to wake for.
    std::uint64_t main_tasks_run() const;

    // hosting::services
    bool on_main_thread() const override;
    void defer(std::function<void()> task) override;
    void post(c74::min::hosting::main_task& task) override;
    void schedule(double delay_ms, std::function<void()> tick) override;
    double now_ms() const override;
    void console(const c74::min::object_base& owner, c74::min::line_kind kind,
                 const std::string& text) override;
    void outlet(const c74::min::object_base& owner, std::size_t index,
                const c74::min::atoms& values) override;

    struct impl;

private:
    clock_mode m_mode;
    outlet_listener m_on_outlet;
    console_listener m_on_console;
    std::unique_ptr<impl> m_impl;
};

} // namespace runtime
