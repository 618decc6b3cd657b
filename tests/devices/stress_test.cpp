// On the real clock: several MIDI threads flood the inputs while the main thread drains and
// reconnects, the scheduler runs the send and connect timers, and displays answer. Run it under
// ThreadSanitizer; it asserts only what holds whatever the timing.
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"
#include "tests/devices/open_ports.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

extern "C" void ext_main(void* r);

namespace {

using devices_test::identity_request;
using devices_test::input_named;
using devices_test::output_named;

const char* rig = R"({"ports":[
  {"name":"Floor Norva","device":{"kind":"display","code":"KF","firmware":"2.0.1"}},
  {"name":"Stage Norva","device":{"kind":"display","code":"KF","firmware":"1.9.2"}},
  {"name":"Pellan"}]})";
const std::vector<std::string> port_names{"Floor Norva", "Stage Norva", "Pellan"};

TEST(devices_stress, flooded_inputs_while_the_main_thread_drains_and_reconnects) {
    runtime::runtime rt{runtime::clock_mode::real};
    std::array<std::atomic<int>, 3> outlet_sends{};
    std::atomic<int> aux_received{0};
    rt.on_outlet([&](const c74::min::object_base&, std::size_t n, const c74::min::atoms& values) {
        if (n < outlet_sends.size()) ++outlet_sends[n];
        if (n == 1 && !values.empty() && values.front() == c74::min::atom{"aux_rx"}) ++aux_received;
    });
    std::atomic<int> errors{0};
    rt.on_console([&](const c74::min::object_base&, c74::min::line_kind kind, const std::string&) {
        if (kind == c74::min::line_kind::error) ++errors;
    });
    // No scheduler: a port delivers on the thread that makes it send, so each flooding thread is a
    // MIDI thread of its own, and displays answer on the scheduler thread that sent them a request.
    auto sim = std::make_shared<sim::system>(sim::parse_rig(rig));
    midi::set_system(sim);
    ext_main(nullptr);
    auto box = rt.create_box("korvane.norva");
    auto& o = static_cast<norva&>(box->object());

    // As a connect command does it, under the object's lock.
    const auto reconnect = [&] {
        const auto lock = o.m_work.hold();
        o.close_all();
        for (const auto& name : port_names) {
            const int i = o.open_device(output_named(name), input_named(name));
            o.queue_to(i, identity_request, display::never_coalesced);
        }
    };
    reconnect();

    constexpr int messages_per_thread = 3000;
    std::atomic<int> running{0};
    std::vector<std::thread> threads;
    for (const auto& name : port_names) {
        ++running;
        threads.emplace_back([&, name] {
            for (int k = 0; k < messages_per_thread; ++k) {
                if (k % 500 == 0) // a reboot: a new handshake for a display
                    sim->send_from_port(name, devices_test::to_bytes(devices_test::reply({.device_id = 0})));
                else if (k % 2 == 0)
                    sim->send_from_port(name, {0x90, static_cast<std::uint8_t>(k % 128), 0x40});
                else
                    sim->send_from_port(name, {0xF0, 0x01, static_cast<std::uint8_t>(k % 128), 0xF7});
                if (k % 64 == 0) std::this_thread::yield();
            }
            --running;
        });
    }
    ++running;
    threads.emplace_back([&] {
        for (int k = 0; k < messages_per_thread; ++k) {
            o.handle_incoming(norva::aux_device, devices_test::midi_message({0xF0, k % 128, 0xF7}),
                              norva::never_stale);
            // A message from another thread: the kit defers it to the main thread.
            if (k % 300 == 0) box->send("connect");
            if (k % 64 == 0) std::this_thread::yield();
        }
        --running;
    });

    for (int round = 0; running > 0; ++round) {
        rt.advance(1);
        if (round % 5 == 4) reconnect();
    }
    for (auto& t : threads)
        t.join();
    rt.advance(50);

    // Whatever was queued has been drained, and every aux message reached the status outlet (it
    // survives reconnections).
    {
        const auto lock = o.m_work.hold();
        EXPECT_TRUE(o.m_inbox.empty());
    }
    EXPECT_EQ(aux_received.load(), messages_per_thread);
    EXPECT_EQ(errors.load(), 0);

    // After the storm the object still works: exactly what the current Pellan sends comes out.
    reconnect();
    rt.advance(10);
    const int notes_before = outlet_sends[2];
    for (int k = 0; k < 100; ++k)
        sim->send_from_port("Pellan", {0x90, 0x3C, 0x64});
    rt.advance(10);
    EXPECT_EQ(outlet_sends[2] - notes_before, 100);

    box.reset();
    EXPECT_EQ(sim->open_handles(), 0);
    midi::set_system(nullptr);
}

} // namespace
