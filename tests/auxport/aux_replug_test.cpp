// The aux port across a replug of its device: its handles die while its name stays. It must come
// back under the same name within one poll period once the port is back, tell the patch both
// ways, and say a failing send once per streak, not once per send.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using support::hex;
using support::rig_fixture;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* synth_rig = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva","device":{"kind":"display","firmware":"2.0.1"}},
    {"name":"Synth"}]})";

const std::string gone = "aux_send failed: port \"Synth\" has gone";

// The status outlet's aux messages, with when each came.
struct aux_event {
    double at;
    std::string text;
};

std::vector<aux_event> aux_events(const rig_fixture& f) {
    std::vector<aux_event> events;
    for (const auto& e : f.outlet(1))
        if (e.text.starts_with("aux_open") || e.text == "aux_closed Synth") events.push_back({e.at, e.text});
    return events;
}

std::vector<std::string> aux_lines(const rig_fixture& f) {
    std::vector<std::string> lines;
    for (const auto& e : aux_events(f))
        lines.push_back(e.text);
    return lines;
}

std::string status_aux_line(rig_fixture& f) {
    f.send("status");
    const auto lines = f.posts();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->starts_with("aux port: ")) return *line;
    return {};
}

// Polling, with the aux port open on Synth and a send through it gone out.
void open_synth(rig_fixture& f) {
    f.send("bang");
    f.send("aux_open Synth");
    f.send("aux_send 1");
    f.advance(2000);
    ASSERT_EQ(f.received_bytes("Synth").size(), 1u);
    f.clear();
}

// Works both ways again: a send goes out, what the port sends comes back as aux_rx.
void expect_synth_works(rig_fixture& f) {
    f.send("aux_send 144 60 100");
    EXPECT_THAT(f.received_bytes("Synth"), testing::Contains(hex("90 3C 64")));
    f.sim().send_from_port("Synth", {0xF0, 0x01, 0xF7});
    f.advance(1);
    EXPECT_THAT(f.outlet_lines(1), testing::Contains("aux_rx 240 1 247"));
    EXPECT_EQ(status_aux_line(f), "aux port: \"Synth\"");
}

class aux_replug : public testing::TestWithParam<double> {};

TEST_P(aux_replug, reopens_the_port_under_its_name_within_one_poll_period) {
    const double away = GetParam();
    rig_fixture f{synth_rig};
    open_synth(f);

    f.sim().unplug("Synth");
    f.advance(away);
    const double plugged_at = f.now();
    f.sim().plug("Synth");
    f.advance(1000);

    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth", "aux_open Synth"));
    const auto events = aux_events(f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_GT(events.back().at, plugged_at - 1);
    EXPECT_LE(events.back().at, plugged_at + 1000);
    EXPECT_EQ(f.aux_port_name(), "Synth");
    EXPECT_EQ(f.sim().open_handles(), 4); // the display's pair and the aux pair, nothing left over
    expect_synth_works(f);
    EXPECT_THAT(f.errors(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(away_for, aux_replug, testing::Values(0.0, 300.0, 999.0, 2500.0, 60000.0));

// While it is away the patch has been told "aux_closed", status says what is awaited, and the
// sends that cannot go out are said once.
TEST(aux_replug, while_away_it_is_closed_and_waited_for) {
    rig_fixture f{synth_rig};
    open_synth(f);
    f.sim().unplug("Synth");
    f.advance(1000);
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth"));
    EXPECT_EQ(f.aux_port_name(), "");
    EXPECT_FALSE(f.aux_port_open());
    EXPECT_EQ(status_aux_line(f), "aux port: (closed)   waiting for \"Synth\" to come back");

    for (int i = 0; i < 50; ++i) {
        f.send("aux_send 1 2 3");
        f.advance(100);
    }
    EXPECT_THAT(f.errors(), ElementsAre("aux_send: no aux port open"));

    f.sim().plug("Synth");
    f.advance(1000);
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth", "aux_open Synth"));
    expect_synth_works(f);
}

// Without the notification (a backend that missed it), the first send failing on handles that
// had worked is the evidence.
TEST(aux_replug, a_send_failing_on_handles_that_worked_reopens_at_the_next_tick) {
    rig_fixture f{synth_rig};
    open_synth(f);
    f.sim().unplug_unannounced("Synth");
    f.sim().plug_unannounced("Synth");
    f.advance(1000 - std::fmod(f.now(), 1000) + 1); // past a tick: nothing told it
    EXPECT_THAT(aux_lines(f), IsEmpty());

    for (int i = 0; i < 3; ++i)
        f.send("aux_send 2");
    f.advance(1000);
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth", "aux_open Synth"));
    EXPECT_THAT(f.errors(), ElementsAre(gone));
    expect_synth_works(f);
    EXPECT_THAT(f.errors(), ElementsAre(gone));
}

// A port that keeps refusing sends (a MIDI server that died): one line for the whole streak, one
// reopen, and the next failure after a send went through is a new streak.
TEST(aux_replug, a_failing_streak_is_reported_once_and_reopened_once) {
    rig_fixture f{synth_rig};
    open_synth(f);
    f.sim().fail_send("Synth", "server gone");
    for (int i = 0; i < 500; ++i) {
        f.send("aux_send 240 1 247");
        f.advance(7);
    }
    f.advance(20000);
    EXPECT_THAT(f.errors(), ElementsAre("aux_send failed: server gone"));
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth", "aux_open Synth"));

    f.sim().fail_send("Synth", "");
    f.send("aux_send 3");
    EXPECT_THAT(f.received_bytes("Synth"), ElementsAre(hex("03")));
    f.sim().fail_send("Synth", "server gone");
    f.send("aux_send 4");
    f.send("aux_send 5");
    EXPECT_THAT(f.errors(), ElementsAre("aux_send failed: server gone", "aux_send failed: server gone"));
}

// Sends that never went through are a port that refuses us, not a replug: reopening would not
// mend it, and the streak rule holds without polling too.
TEST(aux_replug, a_port_that_never_took_a_send_is_not_reopened) {
    for (const bool polling : {true, false}) {
        rig_fixture f{synth_rig};
        if (polling) f.send("bang");
        f.sim().fail_send("Synth", "device busy");
        f.send("aux_open Synth");
        f.clear();
        for (int i = 0; i < 100; ++i) {
            f.send("aux_send 1");
            f.advance(50);
        }
        EXPECT_THAT(f.errors(), ElementsAre("aux_send failed: device busy")) << polling;
        EXPECT_THAT(aux_lines(f), IsEmpty()) << polling;
    }
}

// The patch decides: aux_close or another aux_open while it is away ends the wait.
TEST(aux_replug, closing_or_opening_another_while_away_ends_the_wait) {
    for (const std::string line : {"aux_close", "aux_open Floor Norva"}) {
        rig_fixture f{synth_rig};
        open_synth(f);
        f.sim().unplug("Synth");
        f.advance(1000);
        f.send(line);
        f.sim().plug("Synth");
        f.advance(3000);
        EXPECT_THAT(aux_lines(f), testing::Not(testing::Contains("aux_open Synth"))) << line;
        EXPECT_THAT(status_aux_line(f), testing::Not(testing::HasSubstr("waiting"))) << line;
    }
}

// A reopen that fails is said once while it waits, and tried again at the next look at the ports.
TEST(aux_replug, a_failing_reopen_is_reported_once_and_retried) {
    rig_fixture f{synth_rig};
    open_synth(f);
    f.sim().unplug("Synth");
    f.advance(1000);
    f.sim().fail_open("Synth", "held by another program");
    f.sim().plug("Synth");
    f.advance(5000);
    f.sim().unplug("Floor Norva"); // another notification: another look, another try
    f.advance(1000);
    EXPECT_THAT(f.errors(), ElementsAre("aux_open failed: held by another program"));
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth"));

    f.sim().fail_open("Synth", "");
    f.advance(30000); // the sweep looks at the ports without a notification
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth", "aux_open Synth"));
    expect_synth_works(f);
}

// Someone else's port coming and going leaves the aux port alone.
TEST(aux_replug, another_port_replugged_leaves_it_open) {
    rig_fixture f{synth_rig};
    open_synth(f);
    f.sim().unplug("Floor Norva");
    f.sim().plug("Floor Norva");
    f.advance(3000);
    EXPECT_THAT(aux_lines(f), IsEmpty());
    expect_synth_works(f);
}

// Two identical devices under one name, the aux port on the first. Each twin is its own device:
// the other one going leaves the port alone, and after its own goes it waits for that one.
constexpr const char* twin_synths = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva","device":{"kind":"display","firmware":"2.0.1"}},
    {"name":"Synth"}, {"name":"Synth"}]})";

TEST(aux_twins, the_other_twin_going_and_coming_back_leaves_the_port_alone) {
    rig_fixture f{twin_synths};
    open_synth(f);
    ASSERT_THAT(f.sim().open_handles("Synth"), ElementsAre(2, 0));
    f.sim().unplug_entry("Synth", 1);
    f.advance(2000);
    f.sim().plug_entry("Synth", 1);
    f.advance(2000);
    EXPECT_THAT(aux_lines(f), IsEmpty());
    EXPECT_THAT(f.sim().open_handles("Synth"), ElementsAre(2, 0));
    expect_synth_works(f);

    // Its own going after that is still its own.
    f.clear();
    f.sim().unplug_entry("Synth", 0);
    f.advance(1000);
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth"));
}

TEST(aux_twins, after_its_own_twin_goes_it_reopens_on_that_one_never_the_twin_that_stayed) {
    rig_fixture f{twin_synths};
    open_synth(f);
    f.sim().unplug_entry("Synth", 0);
    f.advance(32000); // past a sweep: every look at the ports finds only the twin that stayed
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth"));
    EXPECT_THAT(f.sim().open_handles("Synth"), ElementsAre(0, 0));
    EXPECT_EQ(status_aux_line(f), "aux port: (closed)   waiting for \"Synth\" to come back");

    f.sim().plug_entry("Synth", 0);
    f.advance(1000);
    EXPECT_THAT(aux_lines(f), ElementsAre("aux_closed Synth", "aux_open Synth"));
    EXPECT_THAT(f.sim().open_handles("Synth"), ElementsAre(2, 0));
    expect_synth_works(f);
    EXPECT_THAT(f.errors(), IsEmpty());
}

} // namespace
