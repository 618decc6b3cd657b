// A device port whose open failed (busy, held by another program) is tried again at later poll
// ticks, backing off: 1, 2, 4, 8, then every 16 ticks. Its failure is reported once; once it opens it
// starts as any new device: its connect line, an Identity Request, the counts, the handshake.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr const char* display_and_controller = R"({"ports":[
    {"name":"Pellan 2","device":{"kind":"controller"}},
    {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane","device":{"kind":"display"}}]})";

const std::string busy = "open_device failed: port busy";

std::vector<std::string> status_report(support::rig_fixture& f) {
    f.clear();
    f.send("status");
    return f.posts();
}

struct opening_case {
    std::string rig;
    std::string port;
    std::vector<std::string> posts; // at the tick that opens it
    std::vector<std::string> status;
};

class healed_port : public testing::TestWithParam<opening_case> {};

TEST_P(healed_port, opens_at_a_later_tick_once_healed_and_starts_as_a_new_device) {
    const opening_case& c = GetParam();
    support::rig_fixture f{c.rig};
    f.send("cur \"Main Theme\"");
    f.sim().fail_open(c.port, "port busy");
    f.send("bang");
    f.advance(2500); // tried again at 1000, quietly
    EXPECT_THAT(f.errors(), ElementsAre(busy));
    const auto before = status_report(f);
    EXPECT_THAT(before, Contains("devices open: 1"));
    EXPECT_THAT(before,
                Contains("  (not open) \"" + c.port + "\"  open failed — next try in 1 poll tick(s)"));

    f.sim().fail_open(c.port, "");
    f.clear();
    f.advance(500);
    EXPECT_THAT(f.posts(), testing::ElementsAreArray(c.posts));
    EXPECT_THAT(f.outlet_lines(1), testing::IsSupersetOf(c.status));
    f.advance(2000);
    EXPECT_THAT(f.errors(), IsEmpty());
    EXPECT_THAT(f.outlet_lines(1), Contains("connected 1 \"" + c.port + "\""));
    const auto shown = f.sim().display(c.port);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->connected);
    EXPECT_EQ(shown->cur_title, "MAIN THEME");

    const auto after = status_report(f);
    EXPECT_THAT(after, Contains("devices open: 2"));
    EXPECT_THAT(after, Contains(HasSubstr("  [1] \"" + c.port + "\"  code=KF")));
    EXPECT_THAT(after, Not(Contains(HasSubstr("(not open)"))));
}

INSTANTIATE_TEST_SUITE_P(
    ports, healed_port,
    testing::Values(
        opening_case{display_and_controller,
                     "Floor Norva",
                     {"auto-connect: [1] out \"Floor Norva\" <-> in \"Floor Norva\" — identity request sent "
                      "(direct USB: hot-plug via CoreMIDI, heartbeat off)"},
                     {"auto 1 \"Floor Norva\"", "pellan 1", "pellan_count 2"}},
        opening_case{R"({"ports":[{"name":"Pellan 2","device":{"kind":"controller"}},
                       {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","device":{"kind":"display"}}]})",
                     "PlayAUDIO12 Port 1",
                     {"auto-connect: [1] probing candidate \"PlayAUDIO12 Port 1\" [PlayAUDIO12] "
                      "(factory-named host port) — identity request sent",
                      "auto-connect: 1 factory-named host port(s) opened as probe candidates — Pellans "
                      "behind them will identify within one probe cycle"},
                     {"pellan_count 2"}}));

struct backoff_case {
    double healed_at;
    double opened_at;
};

void PrintTo(const backoff_case& c, std::ostream* os) {
    *os << "healed at " << c.healed_at << " ms";
}

class failed_open_backoff : public testing::TestWithParam<backoff_case> {};

// Tries at ticks 1, 3, 7, 15, 31, 47, 63...: the wait doubles up to 16 ticks.
TEST_P(failed_open_backoff, tries_again_after_1_2_4_8_then_every_16_ticks) {
    const backoff_case c = GetParam();
    support::rig_fixture f{display_and_controller};
    f.sim().fail_open("Floor Norva", "port busy");
    f.send("bang");
    f.advance(c.healed_at);
    f.sim().fail_open("Floor Norva", "");
    f.advance(70000 - c.healed_at);
    EXPECT_THAT(f.post_times("auto-connect: [1]"), ElementsAre(c.opened_at));
    EXPECT_THAT(f.errors(), ElementsAre(busy));
}

INSTANTIATE_TEST_SUITE_P(healed, failed_open_backoff,
                         testing::Values(backoff_case{500, 1000}, backoff_case{1500, 3000},
                                         backoff_case{3500, 7000}, backoff_case{7500, 15000},
                                         backoff_case{15500, 31000}, backoff_case{31500, 47000},
                                         backoff_case{47500, 63000}));

// Connected and showing titles, then unplugged; it comes back busy, so the reconnection cannot open it.
TEST(failed_open, a_replugged_display_that_comes_back_busy_opens_once_healed) {
    support::rig_fixture f{display_and_controller};
    f.send("bang");
    f.send("cur \"Main Theme\"");
    f.advance(2000);
    ASSERT_EQ(f.sim().display("Floor Norva")->cur_title, "MAIN THEME");

    f.sim().unplug("Floor Norva");
    f.sim().fail_open("Floor Norva", "port busy");
    f.sim().plug("Floor Norva");
    f.send("cur Encore");
    f.advance(1000); // the tick at 3000 reconnects
    EXPECT_THAT(f.errors(), Contains(busy));
    EXPECT_THAT(f.post_times("auto-connect: [0]"), ElementsAre(0, 3000));

    f.sim().fail_open("Floor Norva", "");
    f.advance(3000);
    EXPECT_THAT(f.post_times("auto-connect: [1]"), ElementsAre(0, 4000));
    EXPECT_THAT(f.errors(), ElementsAre("send failed: port \"Floor Norva\" has gone", busy));
    const auto shown = *f.sim().display("Floor Norva");
    EXPECT_EQ(shown.cur_title, "ENCORE");
    EXPECT_TRUE(shown.connected);
}

// The port is replugged while it waits: the description the connection kept is stale, so the
// removal makes the next tick reconnect, which lists it afresh.
TEST(failed_open, a_waiting_port_replugged_between_ticks_is_listed_again) {
    support::rig_fixture f{display_and_controller};
    f.sim().fail_open("Floor Norva", "port busy");
    f.send("bang");
    f.advance(1500);
    f.sim().unplug("Floor Norva");
    f.sim().plug("Floor Norva");
    f.sim().fail_open("Floor Norva", "");
    f.advance(500);
    EXPECT_THAT(f.post_times("auto-connect: [0]"), ElementsAre(0, 2000));
    EXPECT_THAT(f.post_times("auto-connect: [1]"), ElementsAre(2000));
    EXPECT_THAT(f.errors(), ElementsAre(busy));
}

// The same with notifications missed: no tick hears of it and the names never change, so only
// a try that looks the port up afresh can open it.
TEST(failed_open, a_waiting_port_replugged_unannounced_opens_at_its_next_try) {
    support::rig_fixture f{display_and_controller};
    f.sim().fail_open("Floor Norva", "port busy");
    f.send("bang");
    f.advance(1500);
    f.sim().unplug_unannounced("Floor Norva");
    f.sim().plug_unannounced("Floor Norva");
    f.sim().fail_open("Floor Norva", "");
    f.advance(60000);
    EXPECT_THAT(f.post_times("auto-connect: [0]"), ElementsAre(0));
    EXPECT_THAT(f.post_times("auto-connect: [1]"), ElementsAre(3000));
    EXPECT_THAT(f.errors(), ElementsAre(busy));
    EXPECT_TRUE(f.sim().display("Floor Norva")->connected);
}

} // namespace
