// The heartbeat on a busy queue, on the virtual clock: many old-receive-path displays behind host
// ports, titled before they connect, then a setlist that moves every few seconds. Each V2 frame to
// them takes 250 ms of queue time, so Identity Requests wait behind frames for many seconds; a
// display that answers every request it is actually sent must never count as silent.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

const sim::bytes identity_request = support::hex("F0 7E 7F 06 01 F7");
constexpr double tick_ms = 1000;
constexpr double heartbeat_ms = 5000;

std::string port_name(int i) {
    return "PlayAUDIO12 Port " + std::to_string(i + 1);
}

// Displays on the old receive path (1.9.3: V2 frames, 250 ms after each) behind host ports.
sim::rig old_path_displays(int count) {
    sim::rig rig;
    for (int i = 0; i < count; ++i) {
        sim::port_setup port;
        port.name = port_name(i);
        port.model = "PlayAUDIO12";
        port.device = sim::device_setup{.kind = "display", .firmware = "1.9.3", .device_id = 16 + i};
        rig.ports.push_back(port);
    }
    return rig;
}

// A setlist step: the three titles move on, non-ASCII so that every display gets V2 frames.
void setlist_step(support::rig_fixture& f, int song) {
    const auto title = [](int n) { return "\"東京 " + std::to_string(n) + "\""; };
    f.send("prev " + title(song - 1));
    f.send("cur " + title(song));
    f.send("next " + title(song + 1));
}

struct stage_run {
    std::vector<std::string> liveness_lines;
    std::vector<std::string> missed_probe_lines; // answers that came after a counted miss
    std::map<std::string, int> identifications;
    std::map<int, int> connect_bursts;
};

stage_run summarise(const support::rig_fixture& f) {
    stage_run run;
    for (const auto& line : f.posts()) {
        if (line.starts_with("liveness: ")) run.liveness_lines.push_back(line);
        if (line.find("back after missed probes") != std::string::npos)
            run.missed_probe_lines.push_back(line);
        if (line.starts_with("identity: ")) ++run.identifications[line];
    }
    for (const auto& e : f.outlet(1))
        if (e.text.starts_with("connected ")) ++run.connect_bursts[static_cast<int>(e.values.at(1))];
    return run;
}

struct load_case {
    int displays;
    int setlist_every_ms;
};

class busy_queue : public testing::TestWithParam<load_case> {};

TEST_P(busy_queue, answering_displays_are_never_counted_silent_over_ten_minutes) {
    const auto [displays, setlist_every_ms] = GetParam();
    support::rig_fixture f{old_path_displays(displays)};
    // A setlist host titles the displays before it connects them.
    setlist_step(f, 1);
    f.send("bang");
    int song = 1;
    for (int t = 0; t < 600000; t += static_cast<int>(tick_ms)) {
        if (t % setlist_every_ms == 3000) setlist_step(f, ++song);
        f.advance(tick_ms);
    }

    const stage_run run = summarise(f);
    EXPECT_THAT(run.liveness_lines, IsEmpty());
    EXPECT_THAT(run.missed_probe_lines, IsEmpty());
    EXPECT_THAT(run.identifications, SizeIs(displays));
    for (const auto& [line, times] : run.identifications)
        EXPECT_EQ(times, 1) << line;
    // Two connect bursts per display, from its one identification; none re-sent.
    ASSERT_THAT(run.connect_bursts, SizeIs(displays));
    for (const auto& [device, bursts] : run.connect_bursts)
        EXPECT_EQ(bursts, 2) << "display " << device;
    for (std::size_t i = 0; i < f.record_count(); ++i) {
        EXPECT_EQ(f.record(i).code, "KF") << f.record(i).name;
        EXPECT_EQ(f.record(i).missed_probes, 0) << f.record(i).name;
    }
    // The heartbeat still reaches every display through the queue: a gap between two requests is
    // the queue's wait, a whole heartbeat and the rounding to the next one, never more.
    for (int i = 0; i < displays; ++i) {
        double last = 0, longest_gap = 0;
        for (const auto& m : f.received(port_name(i)))
            if (m.bytes == identity_request)
                longest_gap = std::max(longest_gap, m.at - std::exchange(last, m.at));
        EXPECT_LT(longest_gap, 30000) << port_name(i);
        EXPECT_GT(last, 600000 - 30000) << port_name(i);
    }
}

INSTANTIATE_TEST_SUITE_P(old_path_displays, busy_queue,
                         testing::Values(load_case{12, 6000}, load_case{12, 10000}, load_case{24, 6000},
                                         load_case{24, 10000}));

double round_up_to_heartbeats(double ms) {
    return std::ceil(ms / heartbeat_ms) * heartbeat_ms;
}

class silenced_on_a_busy_queue : public testing::TestWithParam<int> {};

TEST_P(silenced_on_a_busy_queue, is_demoted_within_the_usual_time_plus_its_waits) {
    const int displays = GetParam();
    constexpr int silent = 5;
    support::rig_fixture f{old_path_displays(displays)};
    setlist_step(f, 1);
    f.send("bang");
    int song = 1;
    const auto step = [&](int t) {
        if (t % 6000 == 3000) setlist_step(f, ++song);
        f.advance(tick_ms);
    };
    int t = 0;
    for (; t < 60000; t += static_cast<int>(tick_ms))
        step(t);
    ASSERT_EQ(f.record(silent).code, "KF");

    // Silenced between two ticks; from then on, note when each request to it first waits in the
    // queue (ticks are the only moments a heartbeat queues one).
    f.advance(tick_ms / 2);
    const double silenced_at = f.now();
    f.sim().silence(port_name(silent));
    f.advance(tick_ms / 2);
    t += static_cast<int>(tick_ms);
    std::vector<double> seen_waiting;
    const auto request_waiting = [&] {
        for (const auto& m : f.queued_messages())
            if (m.device == silent && m.bytes == identity_request) return true;
        return false;
    };
    bool was_waiting = request_waiting();
    if (was_waiting) seen_waiting.push_back(silenced_at);
    double demoted_at = -1;
    for (; t < 180000 && demoted_at < 0; t += static_cast<int>(tick_ms)) {
        step(t);
        const bool waiting = request_waiting();
        if (waiting && !was_waiting) seen_waiting.push_back(f.now());
        was_waiting = waiting;
        for (const auto& e : f.console())
            if (e.text.starts_with("liveness: [" + std::to_string(silent) + "]")) demoted_at = e.at;
    }
    ASSERT_GE(demoted_at, 0) << "never demoted";

    // The requests it was sent while silent, and how long each had waited in the queue.
    std::vector<double> sent;
    for (const auto& m : f.received(port_name(silent)))
        if (m.bytes == identity_request && m.at > silenced_at && m.at < demoted_at) sent.push_back(m.at);
    ASSERT_THAT(sent, SizeIs(2));
    double waits = 0;
    for (const double s : sent) {
        // Queued at the last moment it was seen waiting before it left, or at its own tick.
        double queued = std::floor(s / tick_ms) * tick_ms;
        for (const double w : seen_waiting)
            if (w <= s) queued = std::min(queued, w);
        std::erase_if(seen_waiting, [&](double w) { return w <= s; });
        waits += round_up_to_heartbeats(s - queued);
    }
    EXPECT_GE(demoted_at - silenced_at, 10000);
    EXPECT_LE(demoted_at - silenced_at, 15000 + waits);
    // The others never noticed.
    EXPECT_THAT(summarise(f).liveness_lines, ElementsAre(testing::HasSubstr("[5]")));
    EXPECT_THAT(summarise(f).missed_probe_lines, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(old_path_displays, silenced_on_a_busy_queue, testing::Values(12, 24));

} // namespace
