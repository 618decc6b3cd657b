// Whole roads through the object on the simulated rig: connect and handshake, titles that survive
// hot-plug, reboot and a silent spell, as a patch on stage would see them.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using support::hex;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The two ports take different roads: the first is recognised by its name at once, the second is
// only a candidate until its identity reply. Firmware 2.0.1 is then reported as V2 and 1.9.2 as
// not.
const char* const two_displays = R"({"ports":[
  {"name":"Floor Norva","model":"Floor Norva","manufacturer":"Korvane",
   "device":{"kind":"display","code":"KF","firmware":"2.0.1","build":7,"device_id":16,"cjk_tier":1}},
  {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","manufacturer":"iConnectivity",
   "device":{"kind":"display","code":"KF","firmware":"1.9.2","build":3,"device_id":17,"cjk_tier":0}}]})";

const sim::bytes identity_request = hex("F0 7E 7F 06 01 F7");

// The frames one handshake sends, in order: host version, CONNECTED, previous, current and next
// title. They are encoded by hand here, not with the display builders. The text goes in unchanged,
// so callers pass it as ASCII in its final upper case; an empty title still makes a frame, such as
// F0 61 20 F7.
std::vector<sim::bytes> burst(const std::string& host_version, const std::string& prev,
                              const std::string& cur, const std::string& next) {
    auto legacy = [](char prefix, const std::string& text) {
        sim::bytes frame{0xF0, static_cast<std::uint8_t>(prefix), 0x20};
        // Room first: GCC 12 misreads the reallocating path of an append to a full vector and
        // warns -Warray-bounds about a copy of no bytes.
        frame.reserve(frame.size() + text.size() + 1);
        frame.insert(frame.end(), text.begin(), text.end());
        frame.push_back(0xF7);
        return frame;
    };
    return {legacy('d', host_version), legacy('e', "CONNECTED"), legacy('a', prev), legacy('b', cur),
            legacy('c', next)};
}

// The space after the index keeps a search for 1 from matching 10, and rfind from position 0
// accepts the text only at the start of the line.
std::vector<double> connected_times(const support::rig_fixture& f, int index) {
    std::vector<double> times;
    for (const auto& e : f.outlet(1))
        if (e.text.rfind("connected " + std::to_string(index) + " ", 0) == 0) times.push_back(e.at);
    return times;
}

TEST(lifecycle, a_connect_command_finds_identifies_and_handshakes_both_displays) {
    support::rig_fixture f{two_displays};
    f.send("bang");
    // Has to reach past the second burst, which comes 1500 ms after the later identity reply.
    f.advance(2000);

    EXPECT_THAT(
        f.posts(),
        ElementsAre("auto-connect: [0] out \"Floor Norva\" <-> in \"Floor Norva\" — identity request sent "
                    "(direct USB: hot-plug via CoreMIDI, heartbeat off)",
                    "auto-connect: [1] probing candidate \"PlayAUDIO12 Port 1\" [PlayAUDIO12] "
                    "(factory-named host port) — identity request sent",
                    "auto-connect: 1 factory-named host port(s) opened as probe candidates — Pellans "
                    "behind them will identify within one probe cycle",
                    "identity: [0] \"Floor Norva\" -> KF fw 2.0.1 b7 (v2)",
                    "identity: [1] \"PlayAUDIO12 Port 1\" -> KF fw 1.9.2 b3"));
    // The whole list is compared in order, so an extra or moved line fails too. norva_count rises
    // from 0 to 1 to 2 as the identities come in, while pellan_count is 2 from the start. Each
    // "connected" line appears twice, once per burst.
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("auto 0 \"Floor Norva\"", "pellan 1", "norva_count 0", "zumi_count 0",
                            "varnel_duo_count 0", "pellan_count 2", "identity 0 KF 2 0 1 v2 1 cjk_tier 1",
                            "norva_count 1", "zumi_count 0", "varnel_duo_count 0", "pellan_count 2",
                            "identity 1 KF 1 9 2 v2 0 cjk_tier 0", "norva_count 2", "zumi_count 0",
                            "varnel_duo_count 0", "pellan_count 2", "connected 0 \"Floor Norva\"",
                            "connected 1 \"PlayAUDIO12 Port 1\"", "connected 0 \"Floor Norva\"",
                            "connected 1 \"PlayAUDIO12 Port 1\""));

    // Both replies fall within 200 ms of each other, so both first bursts come 200 ms after the
    // later one, and the second bursts 1300 ms after that.
    const double second_reply = f.outlet(0).at(1).at;
    EXPECT_THAT(connected_times(f, 0), ElementsAre(second_reply + 200, second_reply + 1500));
    EXPECT_THAT(connected_times(f, 1), ElementsAre(second_reply + 200, second_reply + 1500));

    for (const char* port : {"Floor Norva", "PlayAUDIO12 Port 1"}) {
        // One request and two bursts of five make 11 frames. Both displays get the same bytes
        // although one is V2, because empty titles and ASCII text go out as legacy frames.
        std::vector<sim::bytes> expected{identity_request};
        for (int i = 0; i < 2; ++i)
            for (auto& frame : burst("KIV PRO 3.0.0", "", "", ""))
                expected.push_back(frame);
        EXPECT_THAT(f.received_bytes(port), ElementsAreArray(expected)) << port;
        // Index 2 is the second frame of the first burst, after the request and the host version.
        // Spelling out its bytes guards against a mistake in burst() itself.
        EXPECT_EQ(f.received_bytes(port).at(2), hex("F0 65 20 43 4F 4E 4E 45 43 54 45 44 F7"));
        const auto shown = f.sim().display(port);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->connected);
        EXPECT_EQ(shown->host_version, "KIV PRO 3.0.0");
        EXPECT_EQ(shown->dropped, 0);
    }
}

// One display starts unplugged, so it has to arrive during the test; the other is there from the
// start behind an interface port. Both firmwares take V2 frames on the fast path.
const char* const stage_rig = R"({"ports":[
  {"name":"Stage Norva","model":"Floor Norva","manufacturer":"Korvane","plugged":false,
   "device":{"kind":"display","code":"KF","firmware":"2.0.1"}},
  {"name":"PA-12 DIN","model":"PlayAUDIO12",
   "device":{"kind":"display","code":"KF","firmware":"1.9.4"}}]})";

// The ASSERT leaves only this helper, not the calling test, so later steps still run after a
// missing display. Each call also requires that the display has dropped nothing.
void expect_titles(const support::rig_fixture& f, const std::string& port, const std::string& prev,
                   const std::string& cur, const std::string& next) {
    const auto shown = f.sim().display(port);
    ASSERT_TRUE(shown) << port;
    EXPECT_EQ(shown->prev_title, prev) << port;
    EXPECT_EQ(shown->cur_title, cur) << port;
    EXPECT_EQ(shown->next_title, next) << port;
    EXPECT_EQ(shown->dropped, 0) << port;
}

TEST(lifecycle, titles_set_before_a_display_arrives_survive_plugging_unplugging_and_rebooting) {
    support::rig_fixture f{stage_rig};
    f.send("bang");
    // The clock has not moved since the connect, so these titles are set before the handshake that
    // will carry them.
    f.send("prev Opening Night");
    f.send("cur \"東京 Tokyo\"");
    f.send("next encore");
    f.advance(2000);
    // Titles are shown in upper case; 東京 has no case and passes unchanged, mixed with ASCII in one
    // title.
    expect_titles(f, "PA-12 DIN", "OPENING NIGHT", "東京 TOKYO", "ENCORE");

    // Plugged in later: the next tick reconnects, the handshake brings the remembered titles.
    f.sim().plug("Stage Norva");
    f.advance(3000);
    expect_titles(f, "Stage Norva", "OPENING NIGHT", "東京 TOKYO", "ENCORE");

    // Pulled out and plugged back in mid-set: the titles come back with the handshake.
    f.sim().unplug("Stage Norva");
    f.advance(1500);
    // The record of the unplugged display is gone, and only the one for PA-12 DIN remains. The
    // titles therefore cannot be kept in the record, or the replug below would bring back empty
    // ones.
    EXPECT_EQ(f.record_count(), 1u);
    f.sim().plug("Stage Norva");
    f.advance(3000);
    expect_titles(f, "Stage Norva", "OPENING NIGHT", "東京 TOKYO", "ENCORE");

    // A reboot clears the screen; its boot announcement brings a fresh handshake.
    f.sim().reboot("PA-12 DIN");
    f.advance(2000);
    // PA-12 DIN has index 1 here but 0 in the next test, where it is alone: an index depends on
    // which displays are connected.
    EXPECT_THAT(f.posts(), ::testing::Contains("reboot: [1] \"PA-12 DIN\" (KF) sent a boot announcement — "
                                               "re-sending connect burst"));
    expect_titles(f, "PA-12 DIN", "OPENING NIGHT", "東京 TOKYO", "ENCORE");
    // Covers the whole run, so neither the unplugging nor the reboot may report an error along the
    // way.
    EXPECT_TRUE(f.errors().empty());
}

TEST(lifecycle, a_hosted_display_that_falls_silent_is_demoted_and_handshaken_again_when_it_returns) {
    support::rig_fixture f{stage_rig};
    f.send("bang");
    f.send("cur Main Theme");
    f.advance(2000);
    // The port stays, so no removal is announced and only the missing answers can give the display
    // away.
    f.sim().silence("PA-12 DIN");
    f.advance(15'000);
    EXPECT_THAT(f.posts(), ::testing::Contains("liveness: [0] \"PA-12 DIN\" (KF) stopped answering — demoted "
                                               "(device unplugged behind a PA12 host port?)"));
    // Entry 0 falls to 0 with the demotion and is back at 1 at the end, while entry 3 still counts
    // the open port.
    EXPECT_EQ(f.last_counts()[0], 0);
    EXPECT_EQ(f.last_counts()[3], 1);

    // While it is demoted, new titles are not sent to it but remembered.
    f.send("cur Second Song");
    f.sim().revive("PA-12 DIN");
    // Forgets what was captured so far; otherwise the "connected 0" of the first handshake would
    // satisfy the check below.
    f.clear();
    f.advance(7000);
    EXPECT_THAT(f.outlet_lines(1), ::testing::Contains("connected 0 \"PA-12 DIN\""));
    EXPECT_EQ(f.last_counts()[0], 1);
    // The handshake brings the title set during the silence, not the "Main Theme" shown before it.
    // The other two were not set in this test and stay empty.
    expect_titles(f, "PA-12 DIN", "", "SECOND SONG", "");
}

} // namespace
