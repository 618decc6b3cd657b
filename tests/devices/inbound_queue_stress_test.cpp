// On the real clock, under ThreadSanitizer: producer threads flood the inbound queue while one
// consumer drains it only when woken, as the main thread does, and now and then discards the
// stale half as a reconnection does. Nothing kept may be lost, reordered or left behind.
#include "devices/inbound_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using devices::inbound_queue;

constexpr std::uint32_t never_stale = 0xFFFFFFFFu;

// Producers flood, each on a thread of its own, and the consumer drains when woken.
void flood(int producers, int per_producer) {
    inbound_queue q;
    std::atomic<bool> wake{false};
    std::atomic<int> running{producers};

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            // Even producers stand for the aux port (never stale), odd ones for devices.
            const std::uint32_t generation = p % 2 ? 1 : never_stale;
            for (int k = 0; k < per_producer; ++k) {
                std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(p),
                                                static_cast<std::uint8_t>(k >> 8),
                                                static_cast<std::uint8_t>(k)};
                if (k % 97 == 0) bytes.resize(inbound_queue::inline_bytes + 20, 0x55); // a long SysEx
                if (q.push(p, generation, bytes)) wake.store(true);
                if (k % 256 == 0) std::this_thread::yield();
            }
            --running;
        });
    }

    std::vector<int> next_expected(producers, 0);
    std::vector<int> received(producers, 0);
    bool ordered = true;
    for (int runs = 0;; ++runs) {
        if (wake.exchange(false)) {
            q.drain([&](const inbound_queue::message& m) {
                const int p = m.bytes[0];
                const int k = (m.bytes[1] << 8) | m.bytes[2];
                ordered = ordered && p == m.device && k >= next_expected[p];
                next_expected[p] = k + 1;
                ++received[p];
            });
            if (runs % 16 == 0)
                q.discard_if([](const inbound_queue::message& m) { return m.generation != never_stale; });
            continue;
        }
        if (running == 0 && !wake) break;
        std::this_thread::yield();
    }
    for (auto& t : threads)
        t.join();

    EXPECT_TRUE(ordered);
    EXPECT_TRUE(q.empty()); // every message left behind had asked for a wake-up
    for (int p = 0; p < producers; p += 2)
        EXPECT_EQ(received[p], per_producer) << "producer " << p;
}

TEST(inbound_queue_stress, many_producers_one_woken_consumer_nothing_lost_or_reordered) {
    flood(6, 20000);
}

TEST(inbound_queue_stress, more_producer_threads_than_lanes_share_the_rest_and_lose_nothing) {
    // Past the lanes kept for good, threads share the others, more of them than there are lanes.
    flood(80, 2000);
}

TEST(inbound_queue_stress, messages_handed_between_threads_keep_their_order) {
    // Two threads take turns, each pushing only once the other has pushed: an input whose
    // callbacks move between threads. The drain must see the turns in order.
    constexpr int turns = 20000;
    inbound_queue q;
    std::atomic<int> turn{0};
    std::atomic<bool> wake{false};
    const auto player = [&](int me) {
        for (int k = me; k < turns; k += 2) {
            while (turn.load(std::memory_order_acquire) != k)
                std::this_thread::yield();
            const std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(k >> 8),
                                                  static_cast<std::uint8_t>(k)};
            if (q.push(0, 1, bytes)) wake.store(true);
            turn.store(k + 1, std::memory_order_release);
        }
    };
    std::thread even{player, 0}, odd{player, 1};
    int expected = 0;
    bool ordered = true;
    while (expected < turns) {
        if (!wake.exchange(false)) {
            std::this_thread::yield();
            continue;
        }
        q.drain([&](const inbound_queue::message& m) {
            ordered = ordered && ((m.bytes[0] << 8) | m.bytes[1]) == expected;
            ++expected;
        });
    }
    even.join();
    odd.join();
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(q.empty());
}

} // namespace
