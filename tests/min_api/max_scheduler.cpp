/*
 * Backs the C clock and qelem functions at the end with two process-wide objects. clock_fdelay
 * files a clock under its due time, and one scheduler thread sleeps until the earliest is due and
 * calls it. qelem_set only queues its record; the function runs when the test calls
 * run_main_queue, on the test's thread. The handles given out are record addresses, and each is
 * looked up in its owner's set before it is dereferenced. Both objects release their mutex before
 * calling back, so callbacks can use this API again.
 */
#include "tests/min_api/max_scheduler.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

using callback = void (*)(void*);
using steady = std::chrono::steady_clock;

struct clock_record {
    clock_record(callback f, void* o)
        : fn{f}
        , owner{o} {}
    callback fn;
    void* owner;
    bool pending = false;
    // Meaningful only while pending: the clock's exact place in m_due, which lets cancel() erase
    // it without a search.
    std::pair<steady::time_point, std::uint64_t> key;
};

struct qelem_record {
    qelem_record(callback f, void* o)
        : fn{f}
        , owner{o} {}
    callback fn;
    void* owner;
    bool set = false;
};

class scheduler {
public:
    scheduler()
        : m_thread{[this] { run(); }} {}
    // The flag is set under the lock so the thread cannot miss it between testing it and going to
    // sleep. The join waits for a tick that is still running; ticks not yet due are dropped.
    ~scheduler() {
        {
            std::lock_guard lock{m_mutex};
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    clock_record* make_clock(callback fn, void* owner) {
        std::lock_guard lock{m_mutex};
        return *m_clocks.insert(new clock_record{fn, owner}).first;
    }
    // x may be any object's address: it serves only as a search key until the set confirms it is a
    // clock. False tells object_free to pass it on. Cancelling before the delete keeps a dangling
    // pointer out of m_due.
    bool free_clock(void* x) {
        std::lock_guard lock{m_mutex};
        auto* c = static_cast<clock_record*>(x);
        if (!m_clocks.erase(c)) return false;
        cancel(c);
        delete c;
        return true;
    }
    // A new delay replaces a pending tick.
    void delay(void* x, double ms) {
        std::lock_guard lock{m_mutex};
        auto* c = static_cast<clock_record*>(x);
        if (!m_clocks.count(c)) return;
        cancel(c);
        const auto at = steady::now() + std::chrono::duration_cast<steady::duration>(
                                            std::chrono::duration<double, std::milli>(ms < 0 ? 0 : ms));
        // The id makes every key unique: two clocks due at the same instant both stay in the map
        // and run in the order they were delayed.
        c->key = {at, m_next_id++};
        c->pending = true;
        m_due.emplace(c->key, c);
        // The new tick may be earlier than the one the thread is sleeping towards, so it has to
        // look again.
        m_wake.notify_one();
    }
    void unset(void* x) {
        std::lock_guard lock{m_mutex};
        auto* c = static_cast<clock_record*>(x);
        if (m_clocks.count(c)) cancel(c);
    }
    double now_ms() const {
        return std::chrono::duration<double, std::milli>(steady::now() - m_start).count();
    }
    unsigned long long ticks_run() const { return m_ticks_run.load(); }

private:
    // The caller must hold m_mutex.
    void cancel(clock_record* c) {
        if (c->pending) m_due.erase(c->key);
        c->pending = false;
    }
    // Ticks run without the scheduler's lock, so a tick may delay or unset any clock.
    void run() {
        std::unique_lock lock{m_mutex};
        while (!m_quit) {
            if (m_due.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const auto first = m_due.begin();
            const steady::time_point at = first->first.first; // a copy: the entry may go while we wait
            if (at > steady::now()) {
                m_wake.wait_until(lock, at);
                // Start over rather than run the tick: the wait may have ended because an earlier
                // tick came in, this one was cancelled, or the scheduler is quitting.
                continue;
            }
            clock_record* c = first->second;
            // The clock leaves the map before its function runs, so a function that delays its own
            // clock files a fresh entry that is not erased afterwards.
            m_due.erase(first);
            c->pending = false;
            // Copied while locked, because the record may be freed as soon as the lock is
            // released.
            const auto fn = c->fn;
            void* owner = c->owner;
            lock.unlock();
            fn(owner);
            // Counted after the function returns, so a test that sees the count rise by 3 knows
            // that three ticks have finished.
            ++m_ticks_run;
            lock.lock();
        }
    }

    const steady::time_point m_start = steady::now();
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::set<clock_record*> m_clocks;
    std::map<std::pair<steady::time_point, std::uint64_t>, clock_record*> m_due;
    std::uint64_t m_next_id = 1;
    std::atomic<unsigned long long> m_ticks_run{0};
    bool m_quit = false;
    std::thread m_thread; // last: it starts once everything above exists
};

scheduler& the_scheduler() {
    static scheduler s;
    return s;
}

class main_queue {
public:
    qelem_record* make(callback fn, void* owner) {
        std::lock_guard lock{m_mutex};
        return *m_qelems.insert(new qelem_record{fn, owner}).first;
    }
    // The record must leave the order as well as the set, or the next run() would read it after
    // the delete.
    void free(void* x) {
        std::lock_guard lock{m_mutex};
        auto* q = static_cast<qelem_record*>(x);
        if (!m_qelems.erase(q)) return;
        std::erase(m_order, q);
        delete q;
    }
    // Sets before the run coalesce into it.
    void set(void* x) {
        std::lock_guard lock{m_mutex};
        auto* q = static_cast<qelem_record*>(x);
        if (!m_qelems.count(q) || q->set) return;
        q->set = true;
        m_order.push_back(q);
    }
    void unset(void* x) {
        std::lock_guard lock{m_mutex};
        auto* q = static_cast<qelem_record*>(x);
        if (!m_qelems.count(q) || !q->set) return;
        q->set = false;
        std::erase(m_order, q);
    }
    // Takes the whole batch under the lock, then calls it without. The flags are cleared first, so
    // a qelem set again by one of these functions waits for the next run() instead of extending
    // this one: one that always sets itself runs once per call.
    void run() {
        std::vector<std::pair<callback, void*>> due;
        {
            std::lock_guard lock{m_mutex};
            for (auto* q : m_order) {
                q->set = false;
                due.emplace_back(q->fn, q->owner);
            }
            m_order.clear();
        }
        for (const auto& [fn, owner] : due)
            fn(owner);
    }

private:
    std::mutex m_mutex;
    std::set<qelem_record*> m_qelems;
    std::deque<qelem_record*> m_order;
};

main_queue& the_main_queue() {
    static main_queue q;
    return q;
}

using free_function = long (*)(void*);

// The mock kernel's own object_free, which ours hides from the object's code.
free_function mock_object_free() {
#ifdef _WIN32
    // A DLL's exports are not interposed: ask the mock kernel's DLL for its own.
    const HMODULE kernel = GetModuleHandleA(NORVA_MIN_MOCK_KERNEL);
    // Null when the DLL is not loaded or lacks the export; object_free then returns 0 without
    // calling anything.
    const FARPROC found = kernel ? GetProcAddress(kernel, "object_free") : nullptr;
    // Through void (*)(), the type GCC lets any function pointer be cast to.
    return reinterpret_cast<free_function>(reinterpret_cast<void (*)()>(found));
#else
    // RTLD_NEXT starts the search after this module. A plain lookup could find the object_free
    // defined below, which would then call itself without end.
    return reinterpret_cast<free_function>(dlsym(RTLD_NEXT, "object_free"));
#endif
}

} // namespace

namespace max_scheduler {

void run_main_queue() {
    the_main_queue().run();
}

unsigned long long ticks_run() {
    return the_scheduler().ticks_run();
}

} // namespace max_scheduler

// Max's C API, as the Max SDK declares it (a method is called with its object as the argument).
extern "C" {

void* clock_new(void* owner, void* fn) {
    return the_scheduler().make_clock(reinterpret_cast<callback>(fn), owner);
}
void clock_fdelay(void* clock, double ms) {
    the_scheduler().delay(clock, ms);
}
void clock_unset(void* clock) {
    the_scheduler().unset(clock);
}
void clock_getftime(double* time) {
    *time = the_scheduler().now_ms();
}

void* qelem_new(void* owner, void* fn) {
    return the_main_queue().make(reinterpret_cast<callback>(fn), owner);
}
void qelem_set(void* q) {
    the_main_queue().set(q);
}
void qelem_unset(void* q) {
    the_main_queue().unset(q);
}
void qelem_free(void* q) {
    the_main_queue().free(q);
}

// Clocks are freed with object_free, as in Max; everything else goes to the mock kernel's.
long object_free(void* x) {
    if (x && the_scheduler().free_clock(x)) return 0;
    static const auto mock_free = mock_object_free();
    return mock_free ? mock_free(x) : 0;
}

} // extern "C"
