// A display unplugged and plugged back keeps its port name, so the port lists look the same at the
// next tick; its open handles are dead all the same. It must come back with its titles within one
// poll period, whatever the length of the replug, without a storm of error lines.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* direct_display = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane","device":{"kind":"display"}}]})";

const std::string gone = "send failed: port \"Floor Norva\" has gone";

std::vector<double> reconnections(const support::rig_fixture& f) {
    return f.post_times("auto-connect: [0]");
}

// Connected, identified, handshaken and showing three titles.
void show_titles(support::rig_fixture& f) {
    f.send("bang");
    f.advance(2000);
    f.send("prev Opening");
    f.send("cur \"Main Theme\"");
    f.send("next Finale");
    f.advance(500);
    ASSERT_EQ(f.sim().display("Floor Norva")->cur_title, "MAIN THEME");
}

void expect_titles_back(const support::rig_fixture& f, const std::string& cur) {
    const auto shown = *f.sim().display("Floor Norva");
    EXPECT_EQ(shown.prev_title, "OPENING");
    EXPECT_EQ(shown.cur_title, cur);
    EXPECT_EQ(shown.next_title, "FINALE");
    EXPECT_TRUE(shown.connected);
    ASSERT_EQ(f.record_count(), 1u);
    EXPECT_EQ(f.record(0).code, "KF");
}

class replug : public testing::TestWithParam<double> {};

// A title sent while the display is away fails once, and is shown when it is back.
TEST_P(replug, brings_the_display_back_with_its_titles_within_one_poll_period) {
    const double away = GetParam();
    support::rig_fixture f{direct_display};
    show_titles(f);
    f.clear();

    f.sim().unplug("Floor Norva");
    f.send("cur Encore");
    f.advance(away);
    const double plugged_at = f.now();
    f.sim().plug("Floor Norva");
    f.advance(1000 + 1600); // the next tick, then the reply and both connect bursts

    const auto times = reconnections(f);
    ASSERT_THAT(times, testing::Not(IsEmpty()));
    EXPECT_GT(times.back(), plugged_at - 1);
    EXPECT_LE(times.back(), plugged_at + 1000);
    expect_titles_back(f, "ENCORE");
    EXPECT_THAT(f.errors(), ElementsAre(gone));
}

INSTANTIATE_TEST_SUITE_P(away_for, replug, testing::Values(0.0, 300.0, 999.0, 2500.0, 60000.0));

// Without the notification (a backend that missed it), the first failing send is the evidence.
TEST(replug, a_send_failing_on_handles_that_worked_reconnects_at_the_next_tick) {
    support::rig_fixture f{direct_display};
    show_titles(f);
    f.clear();

    f.sim().unplug_unannounced("Floor Norva");
    f.sim().plug_unannounced("Floor Norva");
    f.advance(1000 - std::fmod(f.now(), 1000) + 1); // past a tick: nothing told it
    EXPECT_THAT(reconnections(f), IsEmpty());

    f.send("cur Late");
    f.send("next Finale");
    f.advance(1000 + 1600);
    EXPECT_THAT(reconnections(f).size(), 1u);
    expect_titles_back(f, "LATE");
    EXPECT_THAT(f.errors(), ElementsAre(gone));
}

// That reconnection comes while the display is still away, so it finds none. When the display
// is back, told or found by a sweep, the lists must differ from those that reconnection saw.
TEST(replug, a_display_still_away_when_its_failing_send_reconnects_comes_back) {
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "announced" : "unannounced");
        support::rig_fixture f{direct_display};
        show_titles(f);
        f.clear();

        f.sim().unplug_unannounced("Floor Norva");
        f.send("cur Encore");
        f.advance(3000);
        ASSERT_EQ(f.record_count(), 0u);

        if (announced)
            f.sim().plug("Floor Norva");
        else
            f.sim().plug_unannounced("Floor Norva");
        f.advance((announced ? 1000 : 30000) + 1600);
        expect_titles_back(f, "ENCORE");
        EXPECT_THAT(f.errors(), ElementsAre(gone));
    }
}

// A port that keeps refusing sends is reconnected once, not once a tick, and works when it heals.
TEST(replug, a_persistent_send_fault_reconnects_once_and_recovers_when_lifted) {
    support::rig_fixture f{direct_display};
    show_titles(f);
    f.clear();

    f.sim().fail_send("Floor Norva", "device busy");
    f.send("cur Encore");
    f.advance(20000);
    EXPECT_EQ(reconnections(f).size(), 1u);
    EXPECT_THAT(f.errors(), ElementsAre("send failed: device busy", "send failed: device busy"));

    f.sim().fail_send("Floor Norva", "");
    f.advance(5000 + 1600); // the heartbeat asks the unidentified device again
    expect_titles_back(f, "ENCORE");
    EXPECT_EQ(reconnections(f).size(), 1u);
}

// Someone else's port coming and going is no reason to reconnect ours.
TEST(replug, another_port_replugged_changes_nothing) {
    support::rig_fixture f{R"({"ports":[
        {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane","device":{"kind":"display"}},
        {"name":"Pellan 2","device":{"kind":"controller"}}, {"name":"Synth"}]})"};
    f.send("bang");
    f.advance(2000);
    f.clear();
    f.sim().unplug("Synth");
    f.sim().plug("Synth");
    f.advance(3000);
    EXPECT_THAT(reconnections(f), IsEmpty());
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());

    f.sim().unplug("Pellan 2");
    f.sim().plug("Pellan 2");
    f.advance(1000);
    EXPECT_EQ(reconnections(f).size(), 1u);
}

} // namespace
