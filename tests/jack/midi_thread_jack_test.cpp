// What the input path costs JACK's process thread: the object's client delivers a peer's messages,
// and from then on that thread's whole cycle (JACK's, libremidi's and the adapter's work, the
// object's hand-over) is watched. Nothing allocates, frees or waits for a lock, but for a SysEx
// longer than a pooled node holds. Locks taken are printed: the shared client takes its process
// list's mutex once a cycle, which only an input or output being added or removed holds.
//
// As on the simulator, the count starts on a drained inbox, so it includes the wake-up of the main
// thread that the first message makes through the host's queue. The warm-up lets libremidi's one
// message buffer grow to the longest message: it grows on an input's first messages, and each time
// one is longer than any before, whatever the configuration that keeps its filtering and SysEx
// assembly.
#include "devices/inbound_queue.h"
#include "midi/libremidi/libremidi_system.h"
#include "midi/midi.h"
#include "platform/runtime/runtime.h"
#include "source/projects/korvane.norva/korvane.norva.h"
#include "tests/devices/midi_thread_probe.h"
#include "tests/jack/jack_fixture.h"

#include <libremidi/backends/jack/config.hpp>
#include <libremidi/libremidi.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" void ext_main(void* r);

namespace {

using bytes = std::vector<unsigned char>;

template <class Port>
Port named(const std::vector<Port>& ports, const std::string& name) {
    for (const auto& port : ports)
        if (port.port_name == name) return port;
    ADD_FAILURE() << "no port " << name;
    return {};
}

class MidiThreadOnJack : public testing::Test {
protected:
    static constexpr const char* peer_name = "norva-alloc-peer";

    void SetUp() override {
        if (const auto why = jack_test::why_no_jack(); !why.empty()) GTEST_SKIP() << why;
        server.start();
        midi::set_system(midi_probe::marking_system(
            midi::libremidi_backend::make_system({.api = "jack", .client_name = "korvane.norva"})));
        ext_main(nullptr);
        peer = std::make_unique<libremidi::midi_out>(
            libremidi::output_configuration{},
            libremidi::jack_output_configuration{.client_name = peer_name});
        peer->open_virtual_port("out");
        // Where the object's output goes: a device has both sides, though only the input is watched.
        peer_in = std::make_unique<libremidi::midi_in>(
            libremidi::input_configuration{.on_message = [](const libremidi::message&) {}},
            libremidi::jack_input_configuration{.client_name = std::string{peer_name} + " in"});
        peer_in->open_virtual_port("in");
        box = rt.create_box("korvane.norva");
        auto& o = object();
        const midi::observer listing;
        const auto lock = o.m_work.hold();
        o.open_device(named(listing.get_output_ports(), std::string{peer_name} + " in:in"),
                      named(listing.get_input_ports(), std::string{peer_name} + ":out"));
    }
    void TearDown() override {
        box.reset();
        peer.reset();
        peer_in.reset();
        midi::set_system(nullptr);
    }

    norva& object() const { return static_cast<norva&>(box->object()); }
    std::size_t inbox_size() const {
        const auto lock = object().m_work.hold();
        return object().m_inbox.size();
    }
    // Sends the messages a few at a time, each few once the last have arrived, so that no JACK
    // buffer overflows on the way, until the inbox holds `expected`; false after a few seconds.
    bool peer_sends(const std::vector<bytes>& messages, std::size_t expected) {
        const std::size_t before = inbox_size();
        const auto arrived = [&](std::size_t count) {
            for (int wait = 0; wait < 500; ++wait) {
                if (inbox_size() >= count) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return false;
        };
        for (std::size_t k = 0; k < messages.size(); ++k) {
            peer->send_message(messages[k].data(), messages[k].size());
            if ((k % 20 == 19 || k + 1 == messages.size()) && !arrived(before + k + 1)) return false;
        }
        return inbox_size() == expected;
    }

    // The first cycles that run new code of a client may come late (under ThreadSanitizer every
    // time), and JACK drops what a late cycle carries: a note is sent until one gets through, then
    // drained, so that the warm-up can count on every message.
    bool first_message_through() {
        const bytes note{0x90, 0x01, 0x01};
        for (int attempt = 0; attempt < 20 && inbox_size() == 0; ++attempt) {
            peer->send_message(note.data(), note.size());
            for (int wait = 0; wait < 100 && inbox_size() == 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // a slow one still on its way
        rt.advance(0);
        return inbox_size() == 0 && !c74::min::hosting::pending(object().m_drain);
    }

    midi_probe::counts count_traffic(const std::vector<bytes>& warm_up, const std::vector<bytes>& counted) {
        EXPECT_TRUE(first_message_through()) << "no message got through, or one came late";
        EXPECT_TRUE(peer_sends(warm_up, warm_up.size())) << "the warm-up did not all arrive";
        rt.advance(0);
        EXPECT_EQ(inbox_size(), 0u);
        EXPECT_FALSE(c74::min::hosting::pending(object().m_drain));
        midi_probe::start();
        const bool arrived = peer_sends(counted, counted.size());
        const auto seen = midi_probe::stop();
        EXPECT_TRUE(arrived) << "not every message reached the inbox";
        EXPECT_TRUE(c74::min::hosting::pending(object().m_drain)) << "the main thread was not woken";
        rt.advance(0);
        EXPECT_EQ(inbox_size(), 0u) << "the wake-up did not drain the inbox";
        std::printf("on JACK's process thread: %ld allocations, %ld frees, %ld locks (%ld waited)%s\n",
                    seen.allocations, seen.frees, seen.locks, seen.lock_waits,
                    midi_probe::sees_locks() ? "" : "; locks not counted in this build");
        return seen;
    }

    jack_test::jack_server server;
    runtime::runtime rt{runtime::clock_mode::virtual_time};
    std::unique_ptr<libremidi::midi_out> peer;
    std::unique_ptr<libremidi::midi_in> peer_in;
    std::unique_ptr<runtime::box> box;
};

TEST_F(MidiThreadOnJack, MessagesUpToANodesSizeAllocateNothingAndWaitForNoLock) {
    const auto traffic = midi_probe::everyday_traffic(60);
    const auto seen = count_traffic(traffic, traffic);
    EXPECT_EQ(seen.allocations, 0);
    EXPECT_EQ(seen.frees, 0);
    EXPECT_EQ(seen.lock_waits, 0);
}

TEST_F(MidiThreadOnJack, ALongerSysexAllocatesAtMostOnceForItsNode) {
    // libremidi's own buffer has grown to the longest at the warm-up; the nodes have not.
    auto warm_up = midi_probe::everyday_traffic(60);
    warm_up.push_back(midi_probe::sysex(1000));
    std::vector<bytes> long_ones;
    for (const std::size_t size :
         {devices::inbound_queue::inline_bytes + 1, std::size_t{200}, std::size_t{1000}})
        for (int k = 0; k < 10; ++k)
            long_ones.push_back(midi_probe::sysex(size));
    const auto seen = count_traffic(warm_up, long_ones);
    EXPECT_LE(seen.allocations, static_cast<long>(long_ones.size()));
    EXPECT_LE(seen.frees, seen.allocations);
    EXPECT_EQ(seen.lock_waits, 0);
}

} // namespace
