// The output queue's list against the plain one it stands for (erase every waiting entry of the
// same device and kind, append at the newest end): after any sequence of titles, other messages
// and sends, the same messages wait in the same order.
#include "display/coalescing_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace {

// Runs random messages through coalescing_queue and through a simple deque model side by side, and
// requires equal contents, order and removals. A message's device and kind decide what it
// replaces; its serial is unique within a run, so equality also tells apart two messages of the
// same device and kind. A second test checks that clear leaves nothing behind for a later erase to
// find.
struct message {
    std::int32_t device = 0;
    char kind = 0;
    int serial = 0;
    bool operator==(const message&) const = default;
};

struct plain_queue {
    std::deque<message> list;
    void queue(message m) {
        if (m.kind != display::never_coalesced)
            std::erase_if(list, [&](const message& w) { return w.device == m.device && w.kind == m.kind; });
        list.push_back(m);
    }
};

TEST(coalescing_queue, leaves_exactly_what_erasing_would_leave_in_the_same_order) {
    // The fixed seed makes a failure repeatable; the serial printed with a size mismatch tells at
    // which step it arose.
    std::mt19937 random{14};
    for (const int send_every : {2, 5, 50}) {
        plain_queue expected;
        display::coalescing_queue<message> queue;
        std::vector<message> removed, expected_removed;
        for (int serial = 0; serial < 20000; ++serial) {
            // Braces evaluate left to right, so the device is drawn before the kind on every
            // compiler.
            const message m{static_cast<std::int32_t>(random() % 6), "\0abc"[random() % 4], serial};
            if (m.kind != display::never_coalesced) {
                // Collected before expected.queue erases them, and oldest first, the order in
                // which erase_waiting must report them too.
                for (const auto& w : expected.list)
                    if (w.device == m.device && w.kind == m.kind) expected_removed.push_back(w);
                // Must run before push_back, or the new message would be erased as well.
                queue.erase_waiting(m.device, m.kind, [&](const message& w) { removed.push_back(w); });
            }
            expected.queue(m);
            queue.push_back(m);
            if (random() % send_every == 0 && !queue.empty()) {
                ASSERT_EQ(queue.front(), expected.list.front());
                EXPECT_EQ(queue.pop_front(), expected.list.front());
                expected.list.pop_front();
            }
            ASSERT_EQ(queue.size(), expected.list.size()) << serial;
            // A full comparison walks the whole list, so it runs only on every 97th step.
            if (serial % 97 == 0) {
                ASSERT_TRUE(
                    std::equal(queue.begin(), queue.end(), expected.list.begin(), expected.list.end()));
            }
        }
        EXPECT_EQ(removed, expected_removed);
        ASSERT_TRUE(std::equal(queue.begin(), queue.end(), expected.list.begin(), expected.list.end()));
        while (!queue.empty()) {
            EXPECT_EQ(queue.pop_front(), expected.list.front());
            expected.list.pop_front();
        }
        EXPECT_TRUE(expected.list.empty());
    }
}

TEST(coalescing_queue, clear_forgets_the_waiting_titles) {
    display::coalescing_queue<message> queue;
    queue.push_back({0, 'b', 1});
    queue.clear();
    queue.push_back({0, 'b', 2});
    int removed = 0;
    queue.erase_waiting(0, 'b', [&](const message& m) { removed += m.serial; });
    // The sum of serials shows which entries were erased: 2 is the new one alone, 3 would include
    // the cleared one.
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(queue.empty());
}

} // namespace
