// Plug-and-play on the virtual clock: the poll timer, hot-plug reconnection, sweeps and the
// liveness heartbeat. Defaults: a tick every 1000 ms, a sweep every 30 ticks, a heartbeat every 5.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

const sim::bytes identity_request = support::hex("F0 7E 7F 06 01 F7");

// A Pellan controller attached directly: it never answers an Identity Request.
constexpr const char* one_controller = R"({"ports":[{"name":"Pellan 2","device":{"kind":"controller"}}]})";

constexpr const char* direct_display_and_controller = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane","device":{"kind":"display"}},
    {"name":"Pellan 2","device":{"kind":"controller"}}]})";

// Behind a factory-named host port, so it gets the heartbeat.
constexpr const char* hosted_display = R"({"ports":[
    {"name":"Floor Norva","model":"PlayAUDIO12","device":{"kind":"display","code":"KF","firmware":"2.0.1"}}]})";

std::vector<double> identity_requests_at(const support::rig_fixture& f, const std::string& port) {
    std::vector<double> times;
    for (const auto& m : f.received(port))
        if (m.bytes == identity_request) times.push_back(m.at);
    return times;
}

std::vector<std::string> status_at(const support::rig_fixture& f, double at) {
    std::vector<std::string> lines;
    for (const auto& e : f.outlet(1))
        if (e.at == at) lines.push_back(e.text);
    return lines;
}

std::vector<double> reconnections(const support::rig_fixture& f) {
    return f.post_times("auto-connect: [0]");
}

TEST(poll_timer, a_second_bang_leaves_the_running_timer_alone) {
    support::rig_fixture f{one_controller};
    f.send("bang");
    f.advance(500);
    f.send("bang");
    f.advance(5000);
    // The heartbeat keeps the first bang's cadence: tick 5 at 5000, not 5500.
    EXPECT_THAT(identity_requests_at(f, "Pellan 2"), ElementsAre(0, 500, 5000));
}

TEST(poll_timer, bang_with_poll_0_connects_and_starts_no_timer) {
    support::rig_fixture f{one_controller, "@poll 0"};
    f.send("bang");
    EXPECT_EQ(f.record_count(), 1u);
    EXPECT_FALSE(f.polling());
    EXPECT_FALSE(f.poll_tick_pending());
    f.advance(60000);
    EXPECT_THAT(identity_requests_at(f, "Pellan 2"), ElementsAre(0));
}

TEST(poll_timer, poll_0_stops_it_at_the_next_tick_until_the_next_bang) {
    support::rig_fixture f{one_controller};
    f.send("bang");
    f.advance(1500);
    f.send("poll 0");
    EXPECT_TRUE(f.polling());
    f.advance(1000);
    EXPECT_FALSE(f.polling());
    EXPECT_FALSE(f.poll_tick_pending());

    f.send("poll 1000");
    f.advance(10000);
    EXPECT_FALSE(f.polling());
    EXPECT_THAT(identity_requests_at(f, "Pellan 2"), ElementsAre(0));

    f.send("bang"); // at 12500
    f.advance(5000);
    // The heartbeat count carries over the stop: one tick was counted before it, so the
    // fourth tick after the restart is the heartbeat.
    EXPECT_THAT(identity_requests_at(f, "Pellan 2"), ElementsAre(0, 12500, 16500));
}

// A poll set lower than the time left on the armed tick takes over from now; a higher one, or one
// the armed tick comes sooner than, keeps the running cadence. Each tick shows as the reconnection
// for a port plugged (then unplugged) just before it.
TEST(poll_timer, a_poll_changed_while_armed_sets_when_the_next_ticks_come) {
    struct change_case {
        const char* box_args;
        const char* change; // at 500
        double first_tick;
        double second_tick;
    };
    const change_case cases[] = {
        {"@poll 2147483648", "poll 1000", 1500, 2500},
        {"@poll 100000", "poll 250", 750, 1000},
        {"", "poll 5000", 1000, 6000},
        {"", "poll 800", 1000, 1800},
    };
    for (const auto& c : cases) {
        support::rig_fixture f{R"({"ports":[{"name":"Pellan 2","device":{"kind":"controller"}},
                                            {"name":"Synth","plugged":false}]})",
                               c.box_args};
        f.send("bang");
        f.advance(500);
        f.send(c.change);
        f.advance(1);
        f.sim().plug("Synth");
        f.advance(c.first_tick - f.now());
        f.advance(1);
        f.sim().unplug("Synth");
        f.advance(c.second_tick - f.now());
        EXPECT_THAT(reconnections(f), ElementsAre(0, c.first_tick, c.second_tick)) << c.change;
        EXPECT_TRUE(f.polling()) << c.change;
    }
}

TEST(poll_timer, poll_0_while_a_long_tick_is_armed_stops_polling_at_that_tick) {
    support::rig_fixture f{one_controller, "@poll 100000"};
    f.send("bang");
    f.advance(500);
    f.send("poll 0");
    f.send("poll -5");
    f.advance(99000);
    EXPECT_TRUE(f.polling());
    f.advance(1000);
    EXPECT_FALSE(f.polling());
    EXPECT_FALSE(f.poll_tick_pending());
}

TEST(hot_plug, an_unplugged_or_plugged_port_reconnects_at_the_next_tick) {
    support::rig_fixture f{direct_display_and_controller};
    f.send("bang");
    f.advance(1500);
    f.clear();

    f.sim().unplug("Pellan 2");
    f.advance(500);
    EXPECT_THAT(reconnections(f), ElementsAre(2000));
    EXPECT_THAT(status_at(f, 2000), ElementsAre("auto 0 \"Floor Norva\"", "pellan 1", "norva_count 0",
                                                "zumi_count 0", "varnel_duo_count 0", "pellan_count 1"));

    f.advance(250);
    f.sim().plug("Pellan 2");
    f.advance(750);
    EXPECT_THAT(reconnections(f), ElementsAre(2000, 3000));
    EXPECT_THAT(status_at(f, 3000), Contains("pellan_count 2"));
}

// A port that no record holds: the names are the same at the tick, and no handle of ours died.
TEST(hot_plug, a_port_that_leaves_and_returns_between_ticks_changes_nothing) {
    support::rig_fixture f{R"({"ports":[
        {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane","device":{"kind":"display"}},
        {"name":"Synth"}]})"};
    f.send("bang");
    f.advance(1600); // after the second connect burst
    EXPECT_EQ(f.sweep_count(), 1);
    f.clear();

    f.sim().unplug("Synth");
    f.advance(200);
    f.sim().plug("Synth");
    f.advance(200); // the tick at 2000 compares and finds the same names
    EXPECT_THAT(reconnections(f), IsEmpty());
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
    EXPECT_EQ(f.sweep_count(), 0);
}

struct sweep_case {
    std::string box_args;
    std::optional<double> first_comparison;
};

class sweep : public testing::TestWithParam<sweep_case> {};

// A port that comes with no notification: only a sweep finds it.
TEST_P(sweep, compares_the_port_lists_every_sweep_ticks_ticks) {
    const sweep_case& c = GetParam();
    support::rig_fixture f{R"({"ports":[{"name":"Pellan 2","device":{"kind":"controller"}},
                                        {"name":"Synth","plugged":false}]})",
                           c.box_args};
    f.send("bang");
    f.clear();
    f.sim().plug_unannounced("Synth");
    f.advance(100000);
    const auto times = reconnections(f);
    if (c.first_comparison) {
        ASSERT_THAT(times, Not(IsEmpty()));
        EXPECT_EQ(times.front(), *c.first_comparison);
    } else {
        EXPECT_THAT(times, IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(settings, sweep,
                         testing::Values(sweep_case{"", 30000}, sweep_case{"@sweep_ticks 5", 5000},
                                         sweep_case{"@sweep_ticks 0", std::nullopt}));

TEST(sweep, with_sweep_ticks_0_a_notification_still_compares_at_the_next_tick) {
    support::rig_fixture f{direct_display_and_controller, "@sweep_ticks 0"};
    f.send("bang");
    f.advance(1500);
    f.clear();
    f.sim().unplug("Pellan 2");
    f.advance(500);
    EXPECT_THAT(reconnections(f), ElementsAre(2000));
}

TEST(sweep, an_enumeration_failure_is_reported_and_the_timer_goes_on) {
    support::rig_fixture f{direct_display_and_controller};
    f.send("bang");
    f.advance(500);
    f.sim().fail_listing("enumeration down");
    f.sim().unplug("Pellan 2");
    f.advance(500);
    EXPECT_THAT(f.errors(),
                ElementsAre("poll enum failed: enumeration down", "auto_connect failed: enumeration down"));
    EXPECT_TRUE(f.polling());
    EXPECT_TRUE(f.poll_tick_pending());
}

TEST(heartbeat, probes_an_unidentified_direct_pellan_every_fifth_tick) {
    support::rig_fixture f{one_controller};
    f.send("bang");
    f.advance(16000);
    EXPECT_THAT(identity_requests_at(f, "Pellan 2"), ElementsAre(0, 5000, 10000, 15000));
}

// The heartbeat doubles only its own requests: a fresh device gets one from the reconnection too.
TEST(heartbeat, a_reconnecting_heartbeat_tick_asks_each_fresh_device_twice) {
    support::rig_fixture f{R"({"ports":[{"name":"Pellan 2","device":{"kind":"controller"}},
                                        {"name":"Synth","plugged":false}]})"};
    f.send("bang");
    f.advance(4500);
    f.sim().plug("Synth");
    f.advance(1000);
    EXPECT_THAT(reconnections(f), ElementsAre(0, 5000));
    const auto times = identity_requests_at(f, "Pellan 2");
    ASSERT_THAT(times, testing::SizeIs(3));
    EXPECT_EQ(times[1], 5000);
    EXPECT_LT(times[2], 5100);
}

struct direct_case {
    std::string box_args;
    std::vector<double> requests;
};

class identified_direct_device : public testing::TestWithParam<direct_case> {};

TEST_P(identified_direct_device, gets_the_heartbeat_only_with_probe_direct) {
    const direct_case& c = GetParam();
    support::rig_fixture f{direct_display_and_controller, c.box_args};
    f.send("bang");
    f.advance(11000);
    ASSERT_EQ(f.record(0).code, "KF");
    EXPECT_THAT(identity_requests_at(f, "Floor Norva"), ElementsAreArray(c.requests));
}

INSTANTIATE_TEST_SUITE_P(settings, identified_direct_device,
                         testing::Values(direct_case{"", {0}},
                                         direct_case{"@probe_direct 1", {0, 5000, 10000}}));

TEST(heartbeat, demotes_a_silent_hosted_display_at_the_third_heartbeat_and_takes_it_back) {
    support::rig_fixture f{hosted_display};
    f.send("bang");
    f.advance(1000);
    ASSERT_EQ(f.record(0).code, "KF");
    EXPECT_THAT(f.outlet_lines(1), Contains("norva_count 1"));
    f.clear();

    f.sim().silence("Floor Norva");
    f.advance(15000);
    EXPECT_THAT(identity_requests_at(f, "Floor Norva"), ElementsAre(5000, 10000));
    EXPECT_THAT(f.posts(),
                ElementsAre("liveness: [0] \"Floor Norva\" (KF) stopped answering — demoted (device "
                            "unplugged behind a PA12 host port?)"));
    EXPECT_THAT(status_at(f, 15000),
                ElementsAre("norva_count 0", "zumi_count 0", "varnel_duo_count 0", "pellan_count 1"));
    const auto& d = f.record(0);
    EXPECT_EQ(d.code, "");
    EXPECT_EQ(d.fw_major, -1);
    EXPECT_EQ(d.fw_minor, -1);
    EXPECT_EQ(d.fw_patch, -1);
    EXPECT_EQ(d.cjk_tier, -1);
    EXPECT_FALSE(d.is_v2);
    EXPECT_EQ(d.fw_build, 7);
    EXPECT_TRUE(d.hosted);

    // A demoted device is asked at every heartbeat and answers once revived.
    f.sim().revive("Floor Norva");
    f.advance(5100);
    EXPECT_THAT(identity_requests_at(f, "Floor Norva"), ElementsAre(5000, 10000, 20000));
    EXPECT_EQ(f.record(0).code, "KF");
    EXPECT_THAT(f.posts(), Contains("identity: [0] \"Floor Norva\" -> KF fw 2.0.1 b7 (v2)"));
    EXPECT_THAT(f.outlet_lines(1), Contains("norva_count 1"));
}

// Requests that others send answer nothing for the heartbeat: it judges only its own.
struct other_requests_case {
    std::vector<std::string> lines; // sent together, from first_ms on, every every_ms
    double first_ms;
    double every_ms;
};

std::string long_sysex() {
    std::string line = "sysex 240";
    for (int i = 0; i < 200; ++i)
        line += " 1";
    return line + " 247";
}

void PrintTo(const other_requests_case& c, std::ostream* os) {
    *os << c.lines.back() << " (of " << c.lines.size() << " lines) from " << c.first_ms << " every "
        << c.every_ms << " ms";
}

class heartbeat_among_other_requests : public testing::TestWithParam<other_requests_case> {};

// Silenced at 6 s, after answering the heartbeat of 5 s: asked at 10 and 15 s, demoted at 20 s.
TEST_P(heartbeat_among_other_requests, demotes_a_silent_hosted_display_at_the_third_heartbeat) {
    const other_requests_case& c = GetParam();
    support::rig_fixture f{hosted_display};
    f.send("bang");
    for (double at = c.first_ms; at <= 30000; at += c.every_ms) {
        if (f.now() < 6000 && at >= 6000) {
            f.advance(6000 - f.now());
            f.sim().silence("Floor Norva");
        }
        f.advance(at - f.now());
        if (at > 15000 && at < 20000) {
            EXPECT_EQ(f.record(0).missed_probes, 1) << "at " << at;
        }
        for (const auto& line : c.lines)
            f.send(line);
    }

    EXPECT_THAT(f.post_times("liveness: [0]"), ElementsAre(20000));
    EXPECT_THAT(status_at(f, 20000),
                ElementsAre("norva_count 0", "zumi_count 0", "varnel_duo_count 0", "pellan_count 1"));
    // Titles no longer go to the dead port.
    f.advance(500);
    f.clear();
    f.send("cur Encore");
    f.advance(1000);
    EXPECT_THAT(f.received_bytes("Floor Norva"), Each(identity_request));
}

INSTANTIATE_TEST_SUITE_P(
    patches, heartbeat_among_other_requests,
    testing::Values(other_requests_case{{"scan"}, 3000, 3000},
                    other_requests_case{{"sysex 240 126 127 6 1 247"}, 3000, 3000},
                    // A scan still waiting behind a long message when the heartbeat comes.
                    other_requests_case{{long_sysex(), "scan"}, 4990, 5000}));

} // namespace
