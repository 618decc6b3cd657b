// The inbound hand-over queue on its own: order, long messages, the wake-up rule and discarding.
#include "devices/inbound_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using devices::inbound_queue;
using testing::ElementsAre;

using bytes = std::vector<std::uint8_t>;

// Empties the queue and renders each message as "device/generation:" followed by its bytes in
// decimal, so that one string comparison checks origin, content and, through the vector, order. A
// message without bytes ends at the colon.
std::vector<std::string> drained(inbound_queue& q) {
    std::vector<std::string> seen;
    q.drain([&](const inbound_queue::message& m) {
        std::string line = std::to_string(m.device) + "/" + std::to_string(m.generation) + ":";
        for (const auto b : m.bytes)
            line += " " + std::to_string(b);
        seen.push_back(line);
    });
    return seen;
}

TEST(inbound_queue, delivers_in_arrival_order_whatever_the_length) {
    inbound_queue q;
    // This length and the next, one byte more, sit on either side of the inline limit.
    bytes longest_inline(inbound_queue::inline_bytes, 7);
    bytes long_sysex(inbound_queue::inline_bytes + 1, 9);
    q.push(0, 1, bytes{0x90, 0x3C, 0x64});
    q.push(1, 1, long_sysex);
    q.push(2, 1, bytes{});
    q.push(0, 1, longest_inline);
    EXPECT_EQ(q.size(), 4u);

    const auto seen = drained(q);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "0/1: 144 60 100");
    // The bytes 9 and 7 are single digits, so each adds two characters to its line, a space and a
    // digit.
    EXPECT_EQ(seen[1].size(), std::string{"1/1:"}.size() + long_sysex.size() * 2);
    EXPECT_EQ(seen[2], "2/1:");
    EXPECT_EQ(seen[3].size(), std::string{"0/1:"}.size() + longest_inline.size() * 2);
    EXPECT_TRUE(q.empty());
}

TEST(inbound_queue, threads_queue_apart_and_are_drained_in_arrival_order) {
    inbound_queue q;
    q.push(0, 1, bytes{1}); // this thread's place first
    std::thread{[&] {
        q.push(1, 1, bytes{2});
        q.push(1, 1, bytes{3});
    }}.join();
    q.push(0, 1, bytes{4});
    std::thread{[&] { q.push(2, 1, bytes{5}); }}.join();
    EXPECT_THAT(drained(q), ElementsAre("0/1: 1", "1/1: 2", "1/1: 3", "0/1: 4", "2/1: 5"));
}

TEST(inbound_queue, nodes_come_back_for_the_next_messages_with_nothing_left_over) {
    inbound_queue q;
    // More than a pool block, twice over, with long and short messages taking turns in each node.
    for (int round = 0; round < 3; ++round) {
        // Even numbers give 40 bytes and odd ones 3. The highest number, 149, fits a byte, so the
        // last byte checked in the drain identifies the message without wrapping.
        for (int i = 0; i < 150; ++i)
            q.push(i, round, bytes(i % 2 ? 3 : 40, static_cast<std::uint8_t>(i)));
        int expected = 0;
        q.drain([&](const inbound_queue::message& m) {
            EXPECT_EQ(m.device, expected);
            EXPECT_EQ(m.bytes.size(), expected % 2 ? 3u : 40u);
            EXPECT_EQ(m.bytes.back(), static_cast<std::uint8_t>(expected));
            ++expected;
        });
        EXPECT_EQ(expected, 150);
    }
}

TEST(inbound_queue, only_the_first_message_since_a_drain_began_asks_for_a_wake_up) {
    inbound_queue q;
    EXPECT_TRUE(q.push(0, 0, bytes{1}));
    EXPECT_FALSE(q.push(0, 0, bytes{2}));
    EXPECT_FALSE(q.push(0, 0, bytes{3}));

    // A message that arrives during a drain asks for a run, though the drain, looking again,
    // hands it over itself; the run it asked for then finds nothing.
    std::vector<bool> wakes;
    std::vector<int> first_run;
    q.drain([&](const inbound_queue::message& m) {
        first_run.push_back(m.bytes[0]);
        if (m.bytes[0] == 1) wakes.push_back(q.push(0, 0, bytes{4}));
        if (m.bytes[0] == 4) wakes.push_back(q.push(0, 0, bytes{5}));
    });
    EXPECT_THAT(first_run, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(wakes, ElementsAre(true, false));
    EXPECT_TRUE(drained(q).empty());
    EXPECT_TRUE(q.push(0, 0, bytes{6}));
}

TEST(inbound_queue, a_drain_fed_by_its_own_consumer_stops) {
    // A trickle that keeps a drain looking ends it at the first pause that brings too little; what
    // is left waits for the run asked for.
    inbound_queue q;
    q.push(0, 0, bytes{0});
    std::size_t handed = 0;
    q.drain([&](const inbound_queue::message&) {
        ++handed;
        q.push(0, 0, bytes{1});
    });
    EXPECT_GE(handed, 3u);
    EXPECT_LT(handed, inbound_queue::flood_least);
    EXPECT_EQ(q.size(), 1u);
    EXPECT_FALSE(q.push(0, 0, bytes{2}));
}

TEST(inbound_queue, a_flood_that_fills_each_pause_is_drained_up_to_the_bound) {
    inbound_queue q;
    q.push(0, 0, bytes{0});
    std::size_t handed = 0, pushed = 1;
    q.drain([&](const inbound_queue::message&) {
        ++handed;
        for (std::size_t k = 0; k < inbound_queue::flood_least && pushed < 4 * inbound_queue::max_drained;
             ++k, ++pushed)
            q.push(0, 0, bytes{1});
    });
    EXPECT_GE(handed, inbound_queue::max_drained);
    EXPECT_EQ(q.size(), pushed - handed);
}

TEST(inbound_queue, discarding_keeps_the_rest_ahead_of_later_messages) {
    inbound_queue q;
    q.push(0, 1, bytes{1});
    q.push(-100, 9, bytes{2});
    q.push(0, 1, bytes{3});
    q.push(-100, 9, bytes{4});
    q.discard_if([](const inbound_queue::message& m) { return m.generation == 1; });
    // Arrives after 2 and 4 have survived a discard, so it must come out behind them. The second
    // discard matches nothing and must leave both the count and the order as they are.
    q.push(0, 2, bytes{5});
    q.discard_if([](const inbound_queue::message& m) { return m.generation == 1; });
    EXPECT_EQ(q.size(), 3u);
    EXPECT_THAT(drained(q), ElementsAre("-100/9: 2", "-100/9: 4", "0/2: 5"));
}

TEST(inbound_queue, a_consumer_that_throws_leaves_the_queue_working) {
    inbound_queue q;
    q.push(0, 0, bytes{1});
    q.push(0, 0, bytes{2});
    // The throw happens on message 1, so message 2 is never handed over. The last check shows that
    // neither of them turns up in a later drain.
    EXPECT_THROW(q.drain([](const inbound_queue::message&) { throw std::runtime_error{"patch"}; }),
                 std::runtime_error);
    // That batch went back to the pool (the sanitizer build sees no leak); the queue goes on.
    q.push(0, 0, bytes{3});
    EXPECT_THAT(drained(q), ElementsAre("0/0: 3"));
}

} // namespace
