#include "platform/runtime/runtime.h"

#include "platform/runtime/message_line.h"
#include "platform/runtime/module_entry.h"

#include <chrono>
#include <deque>
#include <map>
#include <stdexcept>

namespace runtime {

using clock = std::chrono::steady_clock;

struct runtime::impl {
    std::thread::id main_thread = std::this_thread::get_id();
    clock::time_point started = clock::now();

    mutable std::mutex mutex;
    std::condition_variable main_wakeup;
    std::condition_variable scheduler_wakeup;
    std::deque<std::function<void()>> main_tasks;
    // Ticks and events by (time, order of scheduling).
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> events;
    std::uint64_t sequence = 0;
    double virtual_now = 0;
    bool stopping = false;
    std::thread scheduler;

    double real_now() const {
        return std::chrono::duration<double, std::milli>(clock::now() - started).count();
    }

    // Runs the main-thread tasks waiting now, and those they defer, one at a time, unlocked.
    void run_main_tasks() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard lock{mutex};
                if (main_tasks.empty()) return;
                task = std::move(main_tasks.front());
                main_tasks.pop_front();
            }
            task();
        }
    }

    void scheduler_loop() {
        std::unique_lock lock{mutex};
        while (!stopping) {
            if (events.empty()) {
                scheduler_wakeup.wait(lock);
                continue;
            }
            const auto due = events.begin()->first.first;
            const auto now = real_now();
            if (due > now) {
                scheduler_wakeup.wait_for(lock, std::chrono::duration<double, std::milli>(due - now));
                continue;
            }
            auto event = std::move(events.begin()->second);
            events.erase(events.begin());
            lock.unlock();
            event();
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
    m_impl->scheduler_wakeup.notify_all();
    if (m_impl->scheduler.joinable()) m_impl->scheduler.join();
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
            std::unique_lock lock{m_impl->mutex};
            if (clock::now() >= deadline) break;
            m_impl->main_wakeup.wait_until(lock, deadline, [this] { return !m_impl->main_tasks.empty(); });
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

bool runtime::on_main_thread() const {
    return std::this_thread::get_id() == m_impl->main_thread;
}

void runtime::defer(std::function<void()> task) {
    {
        std::lock_guard lock{m_impl->mutex};
        m_impl->main_tasks.push_back(std::move(task));
    }
    m_impl->main_wakeup.notify_all();
}

void runtime::schedule(double delay_ms, std::function<void()> tick) {
    {
        std::lock_guard lock{m_impl->mutex};
        const double now = m_mode == clock_mode::real ? m_impl->real_now() : m_impl->virtual_now;
        // A negative delay means now.
        const double due = now + (delay_ms > 0 ? delay_ms : 0);
        m_impl->events.emplace(std::make_pair(due, m_impl->sequence++), std::move(tick));
    }
    m_impl->scheduler_wakeup.notify_all();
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
