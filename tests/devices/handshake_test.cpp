// The connect handshake on the virtual clock, with emulated displays answering Identity Requests.
#include "display/frames.h"
#include "tests/devices/open_ports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using devices_test::identity_request;
using devices_test::open_pair;
using support::hex;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Device IDs 16 and 17 let a test tell which display a reply came from, and the two firmware
// versions lead to the two title formats compared below. The third display identifies with another
// code and takes no part in the bursts.
const char* rig = R"({"ports":[
  {"name":"Floor Norva","device":{"kind":"display","code":"KF","firmware":"2.0.1","device_id":16}},
  {"name":"Stage Norva","device":{"kind":"display","code":"KF","firmware":"1.9.2","device_id":17}},
  {"name":"zumi","device":{"kind":"display","code":"KZ","firmware":"2.0.1"}}]})";

// Opens the port pair and asks the device who it is, as auto-connect does.
int identify(support::rig_fixture& f, const std::string& port) {
    // The index follows the order of opening, so the tests that open several ports rely on 0, 1, 2
    // and find the same numbers in the connected lines.
    const int i = open_pair(f, port);
    f.obj().queue_to(i, identity_request, display::never_coalesced);
    return i;
}

// Compares the whole line, so the result holds one time per burst announced for that one display;
// an empty list means none was.
std::vector<double> times_of(const support::rig_fixture& f, std::size_t outlet, const std::string& line) {
    std::vector<double> times;
    for (const auto& e : f.outlet(outlet))
        if (e.text == line) times.push_back(e.at);
    return times;
}

// Keeps the order of the outlet across displays, which is how the tests check who comes first
// within a shared burst.
std::vector<std::string> connected_lines(const support::rig_fixture& f) {
    std::vector<std::string> lines;
    for (const auto& line : f.outlet_lines(1))
        if (line.starts_with("connected")) lines.push_back(line);
    return lines;
}

// When the device's reply came out of the first outlet.
double reply_time(const support::rig_fixture& f, int device_id) {
    // The third value of an identity reply is the device ID; the size check keeps shorter messages
    // from being read past their end. The first match wins, so a second reply with the same ID
    // would go unseen.
    for (const auto& e : f.outlet(0))
        if (e.values.size() > 2 && int(e.values[2]) == device_id) return e.at;
    ADD_FAILURE() << "no reply from device ID " << device_id;
    return 0;
}

const sim::bytes connected_frame = hex("F0 65 20 43 4F 4E 4E 45 43 54 45 44 F7");

// The frames in sending order: host version, connected, then the three title frames, which stay
// empty as long as no title was sent. Tests index into this order, so 0 is the version and 3 the
// current title.
std::vector<sim::bytes> burst(const std::string& version = "KIV PRO 3.0.0") {
    sim::bytes host_version{0xF0, 0x64, 0x20};
    host_version.insert(host_version.end(), version.begin(), version.end());
    host_version.push_back(0xF7);
    return {host_version, connected_frame, hex("F0 61 20 F7"), hex("F0 62 20 F7"), hex("F0 63 20 F7")};
}

TEST(handshake, two_bursts_at200_and1500_ms_after_the_reply) {
    support::rig_fixture f{rig};
    ASSERT_EQ(identify(f, "Floor Norva"), 0);
    f.advance(3000);

    const double reply_at = reply_time(f, 16);
    const auto connected = times_of(f, 1, R"(connected 0 "Floor Norva")");
    ASSERT_EQ(connected.size(), 2u);
    // Exact equality is sound here because the times come from the virtual clock, which moves by
    // the amounts the test advances.
    EXPECT_EQ(connected[0] - reply_at, 200);
    EXPECT_EQ(connected[1] - reply_at, 1500);

    // Eleven frames in all: the request, then two bursts of five. The exact match also rules out
    // stray frames between them.
    std::vector<sim::bytes> expected{identity_request};
    for (int i = 0; i < 2; ++i)
        for (const auto& frame : burst())
            expected.push_back(frame);
    EXPECT_THAT(f.received_bytes("Floor Norva"), ElementsAreArray(expected));
    EXPECT_EQ(f.record(0).connect_bursts, 0);
    EXPECT_TRUE(f.connect_bursts_idle());
}

TEST(handshake, two_displays_answering_within200_ms_share_their_bursts) {
    support::rig_fixture f{rig};
    ASSERT_EQ(identify(f, "Floor Norva"), 0);
    ASSERT_EQ(identify(f, "Stage Norva"), 1);
    f.advance(3000);

    const double first = reply_time(f, 16);
    const double later = reply_time(f, 17);
    ASSERT_LT(first, later);
    // A precondition of the test: had the second reply come 200 ms or more after the first, the
    // first display's burst would already have gone out alone.
    ASSERT_LT(later - first, 200);
    EXPECT_THAT(connected_lines(f),
                ElementsAre(R"(connected 0 "Floor Norva")", R"(connected 1 "Stage Norva")",
                            R"(connected 0 "Floor Norva")", R"(connected 1 "Stage Norva")"));
    // The later reply restarts the wait for both displays, so the first one gets its burst more
    // than 200 ms after its own reply.
    const std::vector<double> at{later + 200, later + 1500};
    EXPECT_EQ(times_of(f, 1, R"(connected 0 "Floor Norva")"), at);
    EXPECT_EQ(times_of(f, 1, R"(connected 1 "Stage Norva")"), at);
}

TEST(handshake, titles_and_version_are_those_of_the_moment_in_each_displays_format) {
    support::rig_fixture f{rig};
    f.send("prev one");
    f.send("cur 東京");
    f.send("next café");
    // Only the ASCII letters are raised to capitals: the é of café and the Japanese title stay as
    // they were typed.
    ASSERT_THAT(f.remembered_titles(), ElementsAre("ONE", "東京", "CAFé"));
    ASSERT_EQ(identify(f, "Floor Norva"), 0);
    ASSERT_EQ(identify(f, "Stage Norva"), 1);
    f.advance(1000); // the first bursts are out
    // Falls between the bursts, 200 and 1500 ms after the reply, so the first carries the old
    // version and the second the new one.
    f.send("set_version KIV PRO 3.1.0");
    f.advance(2000);

    for (const auto& [port, v2] : {std::pair{"Floor Norva", true}, std::pair{"Stage Norva", false}}) {
        SCOPED_TRACE(port);
        const auto got = f.received_bytes(port);
        ASSERT_EQ(got.size(), 11u);
        EXPECT_EQ(got[1], burst()[0]);
        EXPECT_EQ(got[6], burst("KIV PRO 3.1.0")[0]);
        // Index 0 is the identity request and the bursts start at 1 and 6; two frames further on,
        // at 3 and 8, their titles begin.
        for (std::size_t at : {3u, 8u}) {
            EXPECT_EQ(got[at], display::build_for(v2, 'a', "ONE", "2.0.1"));
            EXPECT_EQ(got[at + 1], display::build_for(v2, 'b', "東京", "2.0.1"));
            EXPECT_EQ(got[at + 2], display::build_for(v2, 'c', "CAFé", "2.0.1"));
        }
    }
}

TEST(handshake, a_zumi_gets_no_burst) {
    support::rig_fixture f{rig};
    ASSERT_EQ(identify(f, "zumi"), 0);
    f.advance(3000);
    ASSERT_EQ(f.record(0).code, "KZ");
    EXPECT_THAT(connected_lines(f), IsEmpty());
    EXPECT_THAT(f.received_bytes("zumi"), ElementsAre(identity_request));
}

TEST(handshake, connect_sends_one_burst_to_every_display_at_once) {
    support::rig_fixture f{rig};
    f.send("connect"); // nothing open: nothing happens
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());

    identify(f, "Floor Norva");
    identify(f, "zumi");
    identify(f, "Stage Norva");
    f.advance(3000);
    f.clear();

    f.send("connect");
    // The device at index 1 is skipped but keeps its number, so the second display is still
    // announced as 2.
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre(R"(connected 0 "Floor Norva")", R"(connected 2 "Stage Norva")"));
    for (const auto& e : f.outlet(1))
        EXPECT_EQ(e.at, f.now());
    // Unlike an identity reply, the command leaves no second burst waiting.
    EXPECT_TRUE(f.connect_bursts_idle());
    f.advance(1000);
    EXPECT_THAT(f.received_bytes("Floor Norva"), ElementsAreArray(burst()));
    EXPECT_THAT(f.received_bytes("Stage Norva"), ElementsAreArray(burst()));
    EXPECT_THAT(f.received_bytes("zumi"), IsEmpty());
    EXPECT_THAT(connected_lines(f),
                ElementsAre(R"(connected 0 "Floor Norva")", R"(connected 2 "Stage Norva")"));
}

TEST(handshake, a_reconnection_between_the_bursts_cancels_the_second) {
    support::rig_fixture f{rig};
    identify(f, "Floor Norva");
    f.advance(500);
    ASSERT_EQ(connected_lines(f).size(), 1u);

    f.obj().close_all();
    // The new device takes the index of the old one, so a burst still pending for index 0 would
    // reach it. It is opened without an identity request, hence the empty list of received frames
    // below.
    ASSERT_EQ(open_pair(f, "Floor Norva"), 0); // a new device 0, not identified yet
    f.clear();
    f.advance(3000);
    EXPECT_THAT(connected_lines(f), IsEmpty());
    EXPECT_THAT(f.received_bytes("Floor Norva"), IsEmpty());
}

TEST(handshake, a_new_reply_while_pending_counts_both_bursts_from_it) {
    support::rig_fixture f{rig};
    identify(f, "Floor Norva");
    // Long enough for the reply to arrive, too short for its first burst at 200 ms.
    f.advance(100);
    const double reply_at = reply_time(f, 16);
    f.sim().reboot("Floor Norva");
    f.advance(3000);

    // The announcement after a reboot carries device ID 0, which sets it apart from the earlier
    // reply with 16.
    const double announced_at = reply_time(f, 0);
    ASSERT_GT(announced_at, reply_at);
    const std::vector<double> at{announced_at + 200, announced_at + 1500};
    // Two times and no more: the bursts due from the first reply were replaced, not added to.
    EXPECT_EQ(times_of(f, 1, R"(connected 0 "Floor Norva")"), at);
}

// Sends to a direct display fail from the start, yet its boot announcement comes in: both bursts
// are lost, and the first send that goes through once the fault is gone brings the burst back.
TEST(handshake, a_burst_lost_to_failing_sends_goes_again_once_a_send_goes_through) {
    support::rig_fixture f{rig};
    // Set before the request goes out, so the request is lost too and the boot announcement alone
    // identifies the display.
    f.sim().fail_send("Floor Norva", "refused");
    identify(f, "Floor Norva");
    f.advance(100);
    f.sim().reboot("Floor Norva");
    f.advance(3000);
    const double announced_at = reply_time(f, 0);
    // The connected lines come out even though none of the frames reached the display.
    ASSERT_EQ(connected_lines(f).size(), 2u);
    EXPECT_THAT(f.received_bytes("Floor Norva"), IsEmpty());

    f.send("cur still failing");
    f.advance(100);
    f.sim().fail_send("Floor Norva", "");
    const double healed_at = f.now();
    f.send("cur Encore");
    f.advance(3000);
    // The third burst leaves at the very time of the title that got through, without waiting for a
    // tick or a further 200 ms.
    EXPECT_EQ(times_of(f, 1, R"(connected 0 "Floor Norva")"),
              (std::vector<double>{announced_at + 200, announced_at + 1500, healed_at}));
    auto expected = burst();
    expected[3] = hex("F0 62 20 45 4E 43 4F 52 45 F7");
    // The title goes out first as the send that succeeds, then again inside the burst it brings
    // back: six frames in all.
    expected.insert(expected.begin(), expected[3]);
    EXPECT_THAT(f.received_bytes("Floor Norva"), ElementsAreArray(expected));
    const auto shown = f.sim().display("Floor Norva");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->connected);
    EXPECT_EQ(shown->host_version, "KIV PRO 3.0.0");
    EXPECT_EQ(shown->cur_title, "ENCORE");
}

// What went out whole is not sent again: a later burst that got through makes up for a lost one,
// and a lost title is no lost handshake.
TEST(handshake, a_burst_that_got_through_is_not_sent_again) {
    support::rig_fixture f{rig};
    identify(f, "Floor Norva");
    f.advance(100);
    f.sim().fail_send("Floor Norva", "refused");
    f.sim().reboot("Floor Norva");
    // The clock is now past the 200 ms burst and short of the one at 1500 ms, so lifting the fault
    // here splits the pair.
    f.advance(1000); // the first burst is lost
    f.sim().fail_send("Floor Norva", "");
    f.advance(2000); // the second goes through
    f.sim().fail_send("Floor Norva", "refused");
    f.send("cur lost");
    f.advance(100);
    f.sim().fail_send("Floor Norva", "");
    // This send succeeds after a failed one, yet must bring no burst, since the second burst
    // already completed the handshake.
    f.send("cur shown");
    f.advance(3000);
    EXPECT_EQ(connected_lines(f).size(), 2u); // the reboot's two, counted from its announcement
    const auto shown = f.sim().display("Floor Norva");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->connected);
    EXPECT_EQ(shown->cur_title, "SHOWN");
}

TEST(handshake, a_device_demoted_between_the_bursts_uses_up_its_second_silently) {
    support::rig_fixture f{rig};
    identify(f, "Floor Norva");
    f.advance(500);
    ASSERT_EQ(connected_lines(f).size(), 1u);
    // An empty code makes the record count as unidentified while its second burst is still
    // pending.
    f.record(0).code.clear();
    f.clear();

    f.advance(3000);
    EXPECT_THAT(connected_lines(f), IsEmpty());
    EXPECT_THAT(f.received_bytes("Floor Norva"), IsEmpty());
    // The count runs down although nothing was sent; otherwise the bursts would never become idle.
    EXPECT_EQ(f.record(0).connect_bursts, 0);
    EXPECT_TRUE(f.connect_bursts_idle());
}

} // namespace
