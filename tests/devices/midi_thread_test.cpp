// What the input path costs the MIDI library's thread, on the simulator: from the library's
// delivery to the object's inbox nothing allocates, frees or takes a lock, but for a SysEx longer
// than a pooled node holds. The simulator delivers on a thread of its own, as a library does.
//
// The count starts on a drained inbox, so it includes the wake-up of the main thread that the
// first message makes through the host's queue (Max's qelem_set, a flag set; the kit's set() as
// well).
#include "devices/inbound_queue.h"
#include "midi/midi.h"
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"
#include "tests/devices/midi_thread_probe.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" void ext_main(void* r);

namespace {

using bytes = sim::bytes;

// The simulator's delivery thread: every event it schedules runs here, in order, at once.
class library_thread {
public:
    library_thread()
        : m_thread{[this] { run(); }} {}
    ~library_thread() {
        {
            std::lock_guard lock{m_mutex};
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void post(std::function<void()> event) {
        {
            std::lock_guard lock{m_mutex};
            m_events.push_back(std::move(event));
        }
        m_wake.notify_all();
    }
    // Waits until every event posted so far has run.
    void flush() {
        std::unique_lock lock{m_mutex};
        m_idle.wait(lock, [this] { return m_events.empty() && !m_busy; });
    }

private:
    void run() {
        std::unique_lock lock{m_mutex};
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_events.empty(); });
            if (m_events.empty()) return;
            auto event = std::move(m_events.front());
            m_events.pop_front();
            m_busy = true;
            lock.unlock();
            event();
            event = nullptr;
            lock.lock();
            m_busy = false;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_idle;
    std::deque<std::function<void()>> m_events;
    bool m_busy = false, m_stop = false;
    std::thread m_thread;
};

// A controller the object reads, on the simulator, with the simulator delivering on its own thread.
class midi_thread : public testing::Test {
protected:
    void SetUp() override {
        sim::scheduler clock;
        clock.now = [this] { return rt.now_ms(); };
        clock.after = [this](double, std::function<void()> event) { library.post(std::move(event)); };
        simulator = std::make_shared<sim::system>(
            sim::parse_rig(R"({"ports":[{"name":"Pellan 1","device":{"kind":"controller"}}]})"), clock);
        midi::set_system(simulator);
        ext_main(nullptr);
        box = rt.create_box("korvane.norva");
        auto& o = object();
        const midi::observer listing;
        const auto lock = o.m_work.hold();
        o.open_device(listing.get_output_ports().at(0), listing.get_input_ports().at(0));
    }
    void TearDown() override {
        box.reset();
        library.flush();
        midi::set_system(nullptr);
    }

    norva& object() const { return static_cast<norva&>(box->object()); }
    void port_sends(const std::vector<bytes>& messages) {
        for (const auto& m : messages)
            simulator->send_from_port("Pellan 1", m);
        library.flush();
    }
    std::size_t inbox_size() const {
        const auto lock = object().m_work.hold();
        return object().m_inbox.size();
    }

    // Sends the traffic once so that every pool and buffer on the way has grown to it, and drains
    // it; then counts a second run of it, whose first message wakes the main thread.
    midi_probe::counts count_traffic(const std::vector<bytes>& warm_up, const std::vector<bytes>& counted) {
        port_sends(warm_up);
        rt.advance(0);
        EXPECT_EQ(inbox_size(), 0u);
        EXPECT_FALSE(c74::min::hosting::pending(object().m_drain));
        midi_probe::start();
        port_sends(counted);
        const auto seen = midi_probe::stop();
        EXPECT_EQ(inbox_size(), counted.size()) << "not every message reached the inbox";
        EXPECT_TRUE(c74::min::hosting::pending(object().m_drain)) << "the main thread was not woken";
        rt.advance(0);
        EXPECT_EQ(inbox_size(), 0u) << "the wake-up did not drain the inbox";
        return seen;
    }

    runtime::runtime rt{runtime::clock_mode::virtual_time};
    library_thread library;
    std::shared_ptr<sim::system> simulator;
    std::unique_ptr<runtime::box> box;
};

TEST_F(midi_thread, messages_up_to_a_node_s_size_allocate_nothing_and_take_no_lock) {
    const auto traffic = midi_probe::everyday_traffic(100);
    const auto seen = count_traffic(traffic, traffic);
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.frees, 0);
    EXPECT_EQ(seen.locks, 0);
    EXPECT_EQ(seen.lock_waits, 0);
    if (!midi_probe::sees_locks()) std::printf("locks not counted in this build\n");
}

// A flood of any size grows the inbox once: the second one as large allocates nothing. Sizes
// between the ring sizes included, where a ring grown for the first would still be too small.
class midi_thread_flood : public midi_thread, public testing::WithParamInterface<int> {};

TEST_P(midi_thread_flood, a_second_flood_as_large_allocates_nothing) {
    const auto traffic = midi_probe::everyday_traffic(GetParam());
    const auto seen = count_traffic(traffic, traffic);
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.frees, 0);
}
INSTANTIATE_TEST_SUITE_P(rounds, midi_thread_flood, testing::Values(10, 30, 60, 150, 400));

TEST_F(midi_thread, a_longer_sysex_allocates_at_most_once_for_its_node) {
    // Warmed up with short messages only: each long one then grows one node's own buffer.
    std::vector<bytes> long_ones;
    for (const std::size_t size :
         {devices::inbound_queue::inline_bytes + 1, std::size_t{200}, std::size_t{4096}})
        for (int k = 0; k < 10; ++k)
            long_ones.push_back(midi_probe::sysex(size));
    const auto seen = count_traffic(midi_probe::everyday_traffic(100), long_ones);
    EXPECT_LE(seen.allocations, static_cast<long>(long_ones.size()));
    EXPECT_LE(seen.frees, seen.allocations);
    EXPECT_EQ(seen.locks, 0);
    EXPECT_EQ(seen.lock_waits, 0);
}

} // namespace
