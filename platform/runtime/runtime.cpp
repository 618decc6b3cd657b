#include "platform/runtime/runtime.h"

#include "platform/runtime/main_wakeup.h"
#include "platform/runtime/message_line.h"
#include "platform/runtime/module_entry.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <stdexcept>
#include <utility>

namespace runtime {

using clock = std::chrono::steady_clock;

struct runtime::impl {
    std::thread::id main_thread = std::this_thread::get_id();
    clock::time_point started = clock::now();

    mutable std::mutex mutex;
    // The scheduler sleeps on the same kind of wake as the main thread, outside the mutex: a tick
    // then costs one system call (a condition variable's timed wait leaves its mutex marked
    // contended, so each tick also paid a futex wake on unlocking it).
    main_wakeup<> scheduler_wakeup;
    // Deferred and posted tasks share one order, so that they run as they were handed over.
    std::atomic<std::uint64_t> next_order{0};
    std::deque<std::pair<std::uint64_t, std::function<void()>>> main_tasks;
    // Posted tasks: a lock-free stack any thread pushes onto, and, sorted by order, those the main
    // thread has taken from it (only the main thread touches that list).
    std::atomic<c74::min::hosting::main_task*> posted{nullptr};
    c74::min::hosting::main_task* taken = nullptr;
    main_wakeup<> wakeup;
    std::atomic<std::uint64_t> tasks_run{0};
    // Ticks and events by (time, order of scheduling).
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> events;
    std::uint64_t sequence = 0;
    double virtual_now = 0;
    bool stopping = false;
    std::thread scheduler;
    std::thread::id scheduler_id; // under the mutex

    double real_now() const {
        return std::chrono::duration<double, std::milli>(clock::now() - started).count();
    }

    // Waits until a task is handed over or the deadline passes.
    void wait_for_tasks(clock::time_point deadline) {
        wakeup.wait_until(deadline, [this] {
            std::lock_guard lock{mutex};
            return !main_tasks.empty() || taken || posted.load();
        });
    }

    // Moves what was posted to the sorted list. Under the mutex: a posted task handed over before
    // a deferred one the main thread sees is then seen too.
    void take_posted() {
        auto* task = posted.exchange(nullptr);
        while (task) {
            auto* next = task->next_posted;
            auto** at = &taken;
            while (*at && (*at)->posted_order < task->posted_order)
                at = &(*at)->next_posted;
            task->next_posted = *at;
            *at = task;
            task = next;
        }
    }

    // Runs the main-thread tasks waiting now, and those they hand over, one at a time, in order,
    // unlocked.
    void run_main_tasks() {
        for (;;) {
            std::function<void()> task;
            c74::min::hosting::main_task* posted_task = nullptr;
            {
                std::lock_guard lock{mutex};
                take_posted();
                if (!main_tasks.empty() && (!taken || main_tasks.front().first < taken->posted_order)) {
                    task = std::move(main_tasks.front().second);
                    main_tasks.pop_front();
                } else if (taken) {
                    posted_task = std::exchange(taken, taken->next_posted);
                } else {
                    return;
                }
            }
            tasks_run.fetch_add(1, std::memory_order_relaxed);
            if (posted_task)
                posted_task->run();
            else
                task();
        }
    }

    void scheduler_loop() {
        std::unique_lock lock{mutex};
        scheduler_id = std::this_thread::get_id();
        while (!stopping) {
            // With no event, a far deadline: the wait is the same one a tick sleeps in.
            auto deadline = clock::now() + std::chrono::hours{24};
            if (!events.empty()) {
                const auto due = events.begin()->first.first;
                if (due <= real_now()) {
                    auto event = std::move(events.begin()->second);
                    events.erase(events.begin());
                    lock.unlock();
                    event();
                    lock.lock();
                    continue;
                }
                // Rounded up, so that the wait does not end just before the event is due.
                deadline = started +
                           std::chrono::ceil<clock::duration>(std::chrono::duration<double, std::milli>(due));
            }
            lock.unlock();
            // A wake sent since the events were read ends this wait at once.
            scheduler_wakeup.wait_until(deadline, [] { return false; });
            lock.lock();
        }
    }
};

// ---- box

box::~box() {
    m_object.reset();
}

const std::string& box::class_name() const {
    return m_object->class_name();
}

void box::send(const c74::min::symbol& selector, const c74::min::atoms& args) const {
    c74::min::hosting::dispatch(*m_object, selector, args);
}

// ---- runtime

runtime::runtime(clock_mode mode)
    : m_mode{mode}
    , m_impl{std::make_unique<impl>()} {
    if (m_mode == clock_mode::real) m_impl->scheduler = std::thread{[this] { m_impl->scheduler_loop(); }};
    c74::min::hosting::install(this);
}

runtime::~runtime() {
    {
        std::lock_guard lock{m_impl->mutex};
        m_impl->stopping = true;
    }
    m_impl->scheduler_wakeup.wake();
    if (m_impl->scheduler.joinable()) m_impl->scheduler.join();
    {
        std::lock_guard lock{m_impl->mutex};
        m_impl->take_posted();
    }
    // Posted tasks that will not run: their posters let them go.
    for (auto* task = std::exchange(m_impl->taken, nullptr); task;)
        std::exchange(task, task->next_posted)->discard();
    c74::min::hosting::install(nullptr);
}

void runtime::load_module(const std::string& path) {
    // Modules stay loaded for the life of the process, as in the host: classes they registered
    // keep pointing into them.
    const auto found = open_module_entry(path, "ext_main");
    reinterpret_cast<void (*)(void*)>(found.function)(found.module);
}

std::unique_ptr<box> runtime::create_box(std::string_view box_text) {
    const auto tokens = parse_atoms(box_text);
    if (tokens.empty() || !is_symbol(tokens.front())) throw std::runtime_error{"empty box"};
    const std::string name = tokens.front();
    const auto* info = c74::min::find_class(name);
    if (!info) throw std::runtime_error{"no such object: " + name};

    // Plain arguments up to the first @name; then each @name with the values that follow it.
    c74::min::atoms plain;
    std::vector<std::pair<c74::min::symbol, c74::min::atoms>> attributes;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        const auto& token = tokens[i];
        const std::string text = token;
        if (is_symbol(token) && text.size() > 1 && text.front() == '@')
            attributes.emplace_back(c74::min::symbol{text.substr(1)}, c74::min::atoms{});
        else if (attributes.empty())
            plain.push_back(token);
        else
            attributes.back().second.push_back(token);
    }

    auto made = std::unique_ptr<box>{new box{info->create(plain)}};
    for (const auto& [attr, values] : attributes)
        made->send(attr, values);
    return made;
}

void runtime::advance(double ms) {
    if (m_mode == clock_mode::real) {
        const auto deadline = clock::now() + std::chrono::duration<double, std::milli>(ms);
        for (;;) {
            m_impl->run_main_tasks();
            if (clock::now() >= deadline) break;
            m_impl->wait_for_tasks(std::chrono::ceil<clock::duration>(deadline));
        }
        m_impl->run_main_tasks();
        return;
    }

    double target;
    {
        std::lock_guard lock{m_impl->mutex};
        target = m_impl->virtual_now + (ms > 0 ? ms : 0);
    }
    for (;;) {
        m_impl->run_main_tasks();
        std::function<void()> event;
        {
            std::lock_guard lock{m_impl->mutex};
            if (m_impl->events.empty() || m_impl->events.begin()->first.first > target) break;
            m_impl->virtual_now = std::max(m_impl->virtual_now, m_impl->events.begin()->first.first);
            event = std::move(m_impl->events.begin()->second);
            m_impl->events.erase(m_impl->events.begin());
        }
        event();
    }
    {
        std::lock_guard lock{m_impl->mutex};
        m_impl->virtual_now = target;
    }
    m_impl->run_main_tasks();
}

std::uint64_t runtime::main_tasks_run() const {
    return m_impl->tasks_run.load(std::memory_order_relaxed);
}

void runtime::run_until(const std::function<bool()>& done) {
    for (;;) {
        m_impl->run_main_tasks();
        if (done()) return;
        // A far deadline rather than none: the wait is the same one advance() sleeps in.
        m_impl->wait_for_tasks(clock::now() + std::chrono::hours{24});
    }
}

bool runtime::on_main_thread() const {
    return std::this_thread::get_id() == m_impl->main_thread;
}

void runtime::defer(std::function<void()> task) {
    {
        std::lock_guard lock{m_impl->mutex};
        m_impl->main_tasks.emplace_back(m_impl->next_order++, std::move(task));
    }
    m_impl->wakeup.wake();
}

void runtime::post(c74::min::hosting::main_task& task) {
    task.posted_order = m_impl->next_order++;
    task.next_posted = m_impl->posted.load();
    while (!m_impl->posted.compare_exchange_weak(task.next_posted, &task)) {
    }
    m_impl->wakeup.wake();
}

void runtime::schedule(double delay_ms, std::function<void()> tick) {
    bool earliest;
    {
        std::lock_guard lock{m_impl->mutex};
        const double now = m_mode == clock_mode::real ? m_impl->real_now() : m_impl->virtual_now;
        // A negative delay means now.
        const double due = now + (delay_ms > 0 ? delay_ms : 0);
        const auto at =
            m_impl->events.emplace(std::make_pair(due, m_impl->sequence++), std::move(tick)).first;
        // The scheduler sleeps until its first event: only a new first one changes that, and a
        // tick that schedules reads the events again before the scheduler sleeps.
        earliest = at == m_impl->events.begin() && std::this_thread::get_id() != m_impl->scheduler_id;
    }
    if (earliest && m_mode == clock_mode::real) m_impl->scheduler_wakeup.wake();
}

double runtime::now_ms() const {
    if (m_mode == clock_mode::real) return m_impl->real_now();
    std::lock_guard lock{m_impl->mutex};
    return m_impl->virtual_now;
}

void runtime::console(const c74::min::object_base& owner, c74::min::line_kind kind, const std::string& text) {
    if (m_on_console) m_on_console(owner, kind, text);
}

void runtime::outlet(const c74::min::object_base& owner, std::size_t index, const c74::min::atoms& values) {
    if (m_on_outlet) m_on_outlet(owner, index, values);
}

} // namespace runtime
