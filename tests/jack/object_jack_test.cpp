// The plug-in on libremidi's JACK backend, in this process, on a server of the test's own: what
// the JACK graph shows of it, and hot-plug from a peer client coming and going.
#include "midi/libremidi/libremidi_system.h"
#include "midi/midi.h"
#include "platform/runtime/runtime.h"
#include "tests/jack/jack_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern "C" void ext_main(void* r);

namespace {

using jack_test::child;
using jack_test::jack_server;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

class ObjectOnJack : public testing::Test {
protected:
    void SetUp() override {
        if (const auto why = jack_test::why_no_jack(); !why.empty()) GTEST_SKIP() << why;
        server.start();
        midi::set_system(
            midi::libremidi_backend::make_system({.api = "jack", .client_name = "korvane.norva"}));
        ext_main(nullptr);
        rt.on_outlet([this](const c74::min::object_base&, std::size_t n, const c74::min::atoms& values) {
            std::string text = std::to_string(n) + ":";
            for (const auto& value : values)
                text += " " + std::string(value);
            std::lock_guard lock{mutex};
            lines.push_back(text);
        });
        rt.on_console(
            [this](const c74::min::object_base&, c74::min::line_kind kind, const std::string& text) {
                std::lock_guard lock{mutex};
                lines.push_back((kind == c74::min::line_kind::error ? "error: " : "post: ") + text);
            });
    }
    void TearDown() override {
        boxes.clear();
        midi::set_system(nullptr);
    }

    std::unique_ptr<child> start_peer(const std::string& name) {
        auto peer = std::make_unique<child>(std::vector<std::string>{jack_test::echo_peer_path(), name},
                                            server.folder(), name);
        EXPECT_TRUE(peer->wait_for_output("ready")) << peer->errors();
        return peer;
    }

    std::size_t count(const std::string& part) {
        std::lock_guard lock{mutex};
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.find(part) != std::string::npos;
        }));
    }
    std::vector<std::string> lines_with(const std::string& part) {
        std::lock_guard lock{mutex};
        std::vector<std::string> found;
        for (const auto& line : lines)
            if (line.find(part) != std::string::npos) found.push_back(line);
        return found;
    }
    // Runs the main thread until the condition holds; false after that many 20 ms steps.
    template <class Condition>
    bool run_until(Condition done, int steps = 500) {
        for (int i = 0; i < steps; ++i) {
            if (done()) return true;
            rt.advance(20);
        }
        return done();
    }

    jack_server server;
    runtime::runtime rt{runtime::clock_mode::real};
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::unique_ptr<runtime::box>> boxes;
};

TEST_F(ObjectOnJack, TwoBoxesShareOneClientNamedAfterTheObjectAndTheirPortsNeverCollide) {
    const auto peer = start_peer("norva-echo");
    for (int i = 0; i < 2; ++i) {
        boxes.push_back(rt.create_box("korvane.norva"));
        boxes.back()->send("bang");
        boxes.back()->send("status");
        boxes.back()->send("aux_open", {c74::min::atom{"norva-echo"}});
    }
    rt.advance(300);
    EXPECT_THAT(lines_with("failed"), testing::IsEmpty());
    EXPECT_EQ(count("1: aux_open norva-echo:in"), 2u);

    const auto ports = server.midi_ports();
    for (const auto* expected : {"korvane.norva:libremidi input", "korvane.norva:libremidi input 2",
                                 "korvane.norva:libremidi output", "korvane.norva:libremidi output 2"})
        EXPECT_THAT(ports, Contains(expected));
    for (const auto& port : ports)
        EXPECT_THAT(port, Not(HasSubstr("libremidi client")));

    // Each box hears the peer's answer to what one of them sent. The first cycles that run new code
    // of a client may come late (under ThreadSanitizer, often), and JACK drops what a late cycle
    // carries: sent again until answered, at most twenty times.
    for (int tries = 0; tries < 20 && count("aux_rx 240 125 9 247") < 2; ++tries) {
        boxes.front()->send(
            "aux_send", {c74::min::atom{240}, c74::min::atom{125}, c74::min::atom{9}, c74::min::atom{247}});
        run_until([&] { return count("aux_rx 240 125 9 247") >= 2; }, 25);
    }
    EXPECT_GE(count("aux_rx 240 125 9 247"), 2u) << testing::PrintToString(lines_with("aux_rx"));
}

TEST_F(ObjectOnJack, APeerComingAndGoingReachesTheCallbacksAndTheNextTick) {
    std::atomic<int> added{0}, removed{0};
    midi::observer_configuration config;
    const auto tally = [](std::atomic<int>& count) {
        return [&count](const midi::port_information& port) {
            if (port.port_name.starts_with("norva-peer:")) ++count;
        };
    };
    config.input_added = tally(added);
    config.output_added = tally(added);
    config.input_removed = tally(removed);
    config.output_removed = tally(removed);
    midi::observer watching{config};

    // Notifications only: no sweep would find the change.
    boxes.push_back(rt.create_box("korvane.norva @poll 100 @sweep_ticks 0"));
    boxes.back()->send("bang");
    rt.advance(50);
    ASSERT_EQ(count("1: pellan_count"), 1u);

    auto peer = start_peer("norva-peer");
    EXPECT_TRUE(run_until([&] { return added == 2; })) << added; // its input and its output
    // The tick saw the change and connected again, finding the peer's ports.
    EXPECT_TRUE(run_until([&] { return count("1: pellan_count") == 2; }));
    EXPECT_EQ(count("output \"norva-peer:in\" matched"), 1u);

    peer->stop();
    EXPECT_TRUE(run_until([&] { return removed == 2; })) << removed;
    EXPECT_TRUE(run_until([&] { return count("1: pellan_count") == 3; }));
    EXPECT_THAT(lines_with("failed"), testing::IsEmpty());
}

} // namespace
