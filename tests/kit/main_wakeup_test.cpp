// The main thread's wake-up: every release matched by one acquire, none lost; and the system's
// semaphore under it on each system.
#include "platform/runtime/main_wakeup.h"
#include "platform/runtime/system_semaphore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using clock = std::chrono::steady_clock;

// Checks that concurrent wakes never raise the semaphore inside a main_wakeup above 1. Three
// threads call wake() while the test thread keeps waiting with a short deadline. The semaphore is
// built here on a mutex and a condition variable, and each release notes a new peak count in this
// global, which the test reads at the end.
std::atomic<int> g_most_counted{0};

// A semaphore of at most 1 that records the highest count it was released to, and lets other
// threads in as an acquire begins.
class checked_semaphore {
public:
    explicit checked_semaphore(int count)
        : m_count{count} {}

    void release() {
        {
            std::lock_guard lock{m_mutex};
            ++m_count;
            // Comparing and storing are separate steps, so the mutex is what keeps a smaller count
            // from overwriting a larger one.
            if (m_count > g_most_counted) g_most_counted = m_count;
        }
        m_released.notify_one();
    }
    void acquire() {
        std::this_thread::yield();
        std::unique_lock lock{m_mutex};
        m_released.wait(lock, [this] { return m_count > 0; });
        --m_count;
    }
    bool try_acquire_until(clock::time_point deadline) {
        std::this_thread::yield();
        std::unique_lock lock{m_mutex};
        // At the deadline the result is that of the condition, so a timeout returns false with the
        // count untouched.
        if (!m_released.wait_until(lock, deadline, [this] { return m_count > 0; })) return false;
        --m_count;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_count;
};

using checked_wakeup = runtime::main_wakeup<checked_semaphore>;

TEST(main_wakeup, wakes_from_many_threads_never_release_past_one) {
    g_most_counted = 0;
    checked_wakeup wakeup;
    std::atomic<int> running{3};
    std::vector<std::thread> wakers;
    for (int t = 0; t < 3; ++t)
        wakers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                wakeup.wake();
                if (i % 4 == 0) std::this_thread::yield();
            }
            --running;
        });
    while (running > 0)
        wakeup.wait_until(clock::now() + std::chrono::milliseconds{1}, [] { return false; });
    for (auto& t : wakers)
        t.join();
    // A peak of 2 would mean a second release with no acquire between.
    EXPECT_EQ(g_most_counted, 1);
}

TEST(system_semaphore, a_release_is_taken_once_and_a_wait_without_one_lasts_to_its_deadline) {
    runtime::system_semaphore semaphore{0};
    semaphore.release();
    EXPECT_TRUE(semaphore.try_acquire_until(clock::now() - std::chrono::seconds{1}));
    const auto deadline = clock::now() + std::chrono::milliseconds{30};
    EXPECT_FALSE(semaphore.try_acquire_until(deadline));
    // Windows waits in whole milliseconds: the wait still never ends early.
    EXPECT_GE(clock::now(), deadline);
}

TEST(system_semaphore, a_release_from_another_thread_ends_a_far_wait) {
    runtime::system_semaphore semaphore{0};
    for (int round = 0; round < 3; ++round) {
        std::thread releaser{[&] {
            std::this_thread::sleep_for(std::chrono::milliseconds{5});
            semaphore.release();
        }};
        EXPECT_TRUE(semaphore.try_acquire_until(clock::now() + std::chrono::hours{1}));
        releaser.join();
    }
}

TEST(main_wakeup, a_wake_before_the_wait_ends_it_once_on_the_system_semaphore) {
    runtime::main_wakeup<> wakeup;
    wakeup.wake();
    wakeup.wake();
    const auto far = clock::now() + std::chrono::hours{1};
    wakeup.wait_until(far, [] { return false; });
    // The second wake was one with the first: the next wait lasts to its deadline.
    const auto deadline = clock::now() + std::chrono::milliseconds{20};
    wakeup.wait_until(deadline, [] { return false; });
    EXPECT_GE(clock::now(), deadline);
}

} // namespace
