#pragma once
// What only the application hosting the kit sees: the services it provides (the runtime plays
// that part here), the way it delivers messages to a box, and inspection hooks for tests. The
// object's own files do not have this folder on their include path: nothing here exists in the
// real Min-API, so an object that used it would not build against it.
#include "c74/kit_export.h"
#include "c74_min.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace c74::min {

// The registered classes.
NORVA_KIT_API const class_info* find_class(std::string_view name);
NORVA_KIT_API std::vector<const class_info*> registered_classes();

// The kind of a console line, as the host receives it.
enum class line_kind { post, warning, error };

namespace hosting {

// A main-thread task made once and posted again and again, from any thread, as Max's qelem is
// set: posting takes no lock and allocates nothing. The poster posts it only once its last run has
// begun, and keeps it alive until then.
class main_task {
public:
    // On the main thread, once for each post, in order with the deferred tasks. The task may be
    // gone when it returns.
    virtual void run() = 0;
    // Instead of run(), when the host goes away with the task still posted.
    virtual void discard() noexcept = 0;

    // The host's, while the task is posted.
    main_task* next_posted = nullptr;
    std::uint64_t posted_order = 0;

protected:
    ~main_task() = default;
};

class NORVA_KIT_API services {
public:
    virtual ~services() = default;
    // Whether the caller is on the host's main thread.
    virtual bool on_main_thread() const = 0;
    // Run a task later on the main thread; tasks run in the order they were deferred.
    virtual void defer(std::function<void()> task) = 0;
    // The same for a task made beforehand, without a lock or an allocation (see main_task).
    virtual void post(main_task& task) = 0;
    // Run a tick after delay_ms on the scheduler. Never called with a lock of the host held.
    virtual void schedule(double delay_ms, std::function<void()> tick) = 0;
    // The scheduler's clock, in milliseconds.
    virtual double now_ms() const = 0;
    // A console line as the host shows it (the kit has already read the object's text as the
    // printf format Min hands to Max).
    virtual void console(const object_base& owner, line_kind kind, const std::string& text) = 0;
    virtual void outlet(const object_base& owner, std::size_t index, const atoms& values) = 0;
};

// The installed services; a bare stand-in (everything on the calling thread, console to stderr)
// until the runtime installs its own.
NORVA_KIT_API services& current();
NORVA_KIT_API void install(services* s);

// A message or attribute change to a box, from any thread, as Max delivers it: a message or
// attribute that is not thread-safe defers itself to the main thread; an unknown selector gets
// Max's "doesn't understand" line.
NORVA_KIT_API void dispatch(object_base& object, const symbol& selector, const atoms& args);

// ---- inspection, for tests

// Whether a tick of the timer is scheduled.
NORVA_KIT_API bool pending(const timer_base& timer);
// Whether a run of the queue is requested.
NORVA_KIT_API bool pending(const queue_base& queue);
// Runs a queue's action now, on the calling thread, as the main thread would.
NORVA_KIT_API void run_now(queue_base& queue);
// The object's timers and queues, in declaration order.
NORVA_KIT_API std::vector<timer_base*> timers(const object_base& object);
NORVA_KIT_API std::vector<queue_base*> queues(const object_base& object);
// Whether an attribute has a setter of its own.
NORVA_KIT_API bool has_setter(const attribute_base& attribute);
// Puts a value in an attribute's storage without its setter. Min stores the setter's result there
// after the setter has returned, on the main thread and outside any lock of the object's, so a
// tick on the scheduler thread may find the storage changed at any moment: tests use this to show
// that ticks do not read it.
NORVA_KIT_API void store_behind_setter(attribute_base& attribute, const atom& value);

// What Max's printf makes of a console format that comes with no arguments: "%%" is one '%';
// any other conversion reads an argument that is not there, shown here as "<%?>".
NORVA_KIT_API std::string printf_without_arguments(const std::string& format);

} // namespace hosting
} // namespace c74::min
