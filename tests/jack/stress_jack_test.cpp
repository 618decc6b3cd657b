// The threaded stress test once more, on JACK: peer clients flood the object's inputs, so the
// input callbacks run on JACK's own process thread, while the main thread drains and reconnects
// and the scheduler sends. Meant for the ThreadSanitizer build; asserts only what holds whatever
// the timing.
#include "midi/libremidi/libremidi_system.h"
#include "midi/midi.h"
#include "platform/runtime/runtime.h"
#include "source/projects/korvane.norva/korvane.norva.h"
#include "tests/jack/jack_fixture.h"

#include <libremidi/backends/jack/config.hpp>
#include <libremidi/libremidi.hpp>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern "C" void ext_main(void* r);

namespace {

constexpr int peer_count = 3;

// A peer of its own: one output the test floods, one input the object's output feeds.
struct flood_peer {
    explicit flood_peer(const std::string& name)
        : out{libremidi::output_configuration{}, libremidi::jack_output_configuration{.client_name = name}}
        , in{libremidi::input_configuration{.on_message = [](const libremidi::message&) {}},
             libremidi::jack_input_configuration{.client_name = name + " in"}} {
        out.open_virtual_port("out");
        in.open_virtual_port("in");
    }
    libremidi::midi_out out;
    libremidi::midi_in in;
};

template <class Port>
Port named(const std::vector<Port>& ports, const std::string& name) {
    for (const auto& port : ports)
        if (port.port_name == name) return port;
    ADD_FAILURE() << "no port " << name;
    return {};
}

TEST(JackStress, FloodedInputsOnJacksThreadWhileTheMainThreadDrainsAndReconnects) {
    if (const auto why = jack_test::why_no_jack(); !why.empty()) GTEST_SKIP() << why;
    jack_test::jack_server server;
    server.start();

    runtime::runtime rt{runtime::clock_mode::real};
    std::array<std::atomic<int>, 3> outlet_sends{};
    rt.on_outlet([&](const c74::min::object_base&, std::size_t n, const c74::min::atoms&) {
        if (n < outlet_sends.size()) ++outlet_sends[n];
    });
    std::atomic<int> errors{0};
    rt.on_console([&](const c74::min::object_base&, c74::min::line_kind kind, const std::string&) {
        if (kind == c74::min::line_kind::error) ++errors;
    });
    midi::set_system(midi::libremidi_backend::make_system({.api = "jack", .client_name = "korvane.norva"}));
    ext_main(nullptr);

    std::vector<std::unique_ptr<flood_peer>> peers;
    for (int p = 0; p < peer_count; ++p)
        peers.push_back(std::make_unique<flood_peer>("norva-flood-" + std::to_string(p)));

    auto box = rt.create_box("korvane.norva");
    auto& o = static_cast<norva&>(box->object());
    const auto reconnect = [&] {
        const midi::observer listing;
        const auto inputs = listing.get_input_ports();
        const auto outputs = listing.get_output_ports();
        const auto lock = o.m_work.hold();
        o.close_all();
        for (int p = 0; p < peer_count; ++p) {
            const auto name = "norva-flood-" + std::to_string(p);
            const int i = o.open_device(named(outputs, name + " in:in"), named(inputs, name + ":out"));
            const std::vector<unsigned char> identity_request{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
            o.queue_to(i, identity_request, 0);
        }
    };
    reconnect();

    constexpr int messages_per_thread = 2000;
    std::atomic<int> running{0};
    std::vector<std::thread> threads;
    for (auto& peer : peers) {
        ++running;
        threads.emplace_back([&, out = &peer->out] {
            for (int k = 0; k < messages_per_thread; ++k) {
                if (k % 2 == 0)
                    out->send_message(0x90, static_cast<unsigned char>(k % 128), 0x40);
                else
                    out->send_message(
                        std::vector<unsigned char>{0xF0, 0x01, static_cast<unsigned char>(k % 128), 0xF7});
                if (k % 64 == 0) std::this_thread::yield();
            }
            --running;
        });
    }
    ++running;
    threads.emplace_back([&] {
        for (int k = 0; k < 50; ++k) {
            box->send("connect"); // from another thread: the kit defers it to the main thread
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        --running;
    });

    for (int round = 0; running > 0; ++round) {
        rt.advance(1);
        if (round % 5 == 4) reconnect();
    }
    for (auto& t : threads)
        t.join();
    rt.advance(100);
    EXPECT_EQ(errors.load(), 0);

    // After the storm the object still works: what a peer sends now all comes out.
    reconnect();
    rt.advance(50);
    const int notes_before = outlet_sends[2];
    for (int k = 0; k < 100; ++k)
        peers.front()->out.send_message(0x90, 0x3C, 0x64);
    for (int wait = 0; wait < 500 && outlet_sends[2] - notes_before < 100; ++wait)
        rt.advance(10);
    EXPECT_EQ(outlet_sends[2] - notes_before, 100);

    box.reset();
    peers.clear();
    midi::set_system(nullptr);
}

} // namespace
