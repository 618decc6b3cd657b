#pragma once
// Lets a backend object promise that, once close() has returned, its callback is never run again:
// close() waits for a run in progress on another thread. A run and a close on the same thread (the
// callback closing its own port) do not wait for themselves. Runs of one gate never overlap, as a
// MIDI layer delivers one port's messages one after another.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace sim {

class callback_gate {
public:
    // Opens a new session; runs asked for under an earlier session are refused.
    std::uint64_t open() {
        if (running_here()) return open_locked();
        std::lock_guard lock{m_run};
        return open_locked();
    }

    void close() {
        if (running_here()) {
            m_open = false;
            return;
        }
        std::lock_guard lock{m_run};
        m_open = false;
    }

    template <class F>
    void run(std::uint64_t session, F&& callback) {
        std::lock_guard lock{m_run};
        if (!m_open || session != m_session) return;
        m_runner = std::this_thread::get_id();
        struct clear_runner {
            std::atomic<std::thread::id>& runner;
            ~clear_runner() { runner = std::thread::id{}; }
        } clear{m_runner};
        callback();
    }

private:
    bool running_here() const { return m_runner.load() == std::this_thread::get_id(); }
    std::uint64_t open_locked() {
        m_open = true;
        return ++m_session;
    }

    std::mutex m_run; // held while the callback runs
    bool m_open = false;
    std::uint64_t m_session = 0;
    std::atomic<std::thread::id> m_runner{};
};

} // namespace sim
