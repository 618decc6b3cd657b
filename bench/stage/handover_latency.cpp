// A hand-over to an idle main thread on the real clock: another thread defers a task after 0.2 to
// 1 s of quiet, and the latency is the time until the task runs. The baseline hands a task over the
// same way to a thread waiting on a bare condition variable. The two take turns over the same
// stretch of time, so that both see the machine as it is. NORVA_BENCH_HANDOVERS sets the number of
// hand-overs to each (default 30).
#include "bench/stage/stage.h"
#include "platform/runtime/runtime.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace stage {
namespace {

int handovers() {
    const char* text = std::getenv("NORVA_BENCH_HANDOVERS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 30;
}

// The time between two turns, 0.1 to 0.5 s: each side is quiet for two of them.
std::chrono::milliseconds turn(int i) {
    return std::chrono::milliseconds{100 + (i * 157) % 401};
}

double total_ms() {
    double ms = 0;
    for (int i = 0; i < 2 * handovers(); ++i)
        ms += static_cast<double>(turn(i).count());
    return ms;
}

using task = std::function<void()>;

// A thread that waits on a bare condition variable for the tasks handed to it.
class bare_waiter {
public:
    bare_waiter()
        : m_thread{[this] { run(); }} {}
    ~bare_waiter() {
        hand_over({});
        m_thread.join();
    }

    void hand_over(task t) {
        {
            std::lock_guard lock{m_mutex};
            m_tasks.push_back(std::move(t));
        }
        m_handed_over.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::unique_lock lock{m_mutex};
            m_handed_over.wait(lock, [&] { return !m_tasks.empty(); });
            auto next = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            if (!next) return;
            next();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_handed_over;
    std::deque<task> m_tasks;
    std::thread m_thread;
};

} // namespace

void handover_latency() {
    std::vector<double> ours, bare;
    {
        runtime::runtime rt{runtime::clock_mode::real};
        bare_waiter waiter;
        const auto timed = [](std::vector<double>& latencies) {
            const auto sent = clock::now();
            return [&latencies, sent] { latencies.push_back(ms_since(sent, clock::now())); };
        };
        std::thread sender{[&] {
            for (int i = 0; i < 2 * handovers(); ++i) {
                std::this_thread::sleep_for(turn(i));
                if (i % 2 == 0)
                    rt.defer(timed(ours));
                else
                    waiter.hand_over(timed(bare));
            }
        }};
        // One long advance: the main thread idles between the hand-overs as a patch's does.
        rt.advance(total_ms() + 500);
        sender.join();
    }
    const std::string row = "defer to an idle main thread (goal <= 1.5 x, under 1 ms)";
    print_percentile_rows(row, ours, "condition variable hand-over", bare);
    const double ours_max = percentile(ours, 100), bare_max = percentile(bare, 100);
    bench::print_row(row + ", max", bench::time_text(ours_max * 1e6), "condition variable hand-over max",
                     bench::time_text(bare_max * 1e6), bare_max > 0 ? ours_max / bare_max : 0);
}

} // namespace stage
