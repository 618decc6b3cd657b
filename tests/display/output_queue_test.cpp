// The output queue on the virtual clock: when each message goes, what coalescing keeps, and what
// happens around failures and idle periods.
#include "display/frames.h"
#include "tests/display/records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using display_test::add_record;
using display_test::plain_ports;
using display_test::record_setup;
using support::hex;
using testing::ElementsAre;

// Six bytes, so at the default pace its gap is 10 + 6 × 0.5 = 13 ms.
const std::vector<std::uint8_t> identity_request = hex("F0 7E 7F 06 01 F7");
// Framing adds four bytes (F0, prefix, space, F7), so the result has exactly the size asked for.
// Sizes below 4 must not be passed: the unsigned subtraction would wrap round.
std::vector<std::uint8_t> legacy_of(std::size_t bytes) {
    return display::build_legacy('b', std::string(bytes - 4, 'X'));
}
// Takes the length of the text, not of the frame: 7 bytes pack into 8 and make a frame of 15, 20
// pack into 23 and make 30.
std::vector<std::uint8_t> v2_of_text(std::size_t text_bytes) {
    return display::build_v2('b', std::string(text_bytes, '\xE9'));
}

// Send times relative to the first message.
std::vector<double> times_at(const support::rig_fixture& f, const std::string& port, double t0) {
    std::vector<double> times;
    for (const auto& m : f.received(port))
        times.push_back(m.at - t0);
    return times;
}

struct gap_case {
    const char* what;
    std::vector<std::uint8_t> first;
    record_setup display;
    const char* box_args;
    double gap;
};

// The follower is a V2 frame each time: the gap comes from the message just sent, not the next.
TEST(output_queue, gap_after_each_message_on_the_virtual_clock) {
    const record_setup fast{"D0", "KF", true, 1, 9, 4};
    // The default gap is 10 ms plus half a millisecond per byte, fractions dropped: 25 bytes give
    // 22.5, so 22. @pace_byte counts tenths of a millisecond, so 40 and 20 give the identity
    // request 40 + 6 × 2 = 52. A V2 frame gets at least 20 ms on the fixed path and 250 ms on the
    // old one.
    const gap_case cases[] = {
        {"identity request", identity_request, fast, "", 13},
        {"legacy frame of 24 bytes", legacy_of(24), fast, "", 22},
        {"legacy frame of 25 bytes", legacy_of(25), fast, "", 22},
        {"v2 frame of 30 bytes, fixed path", v2_of_text(20), fast, "", 25},
        {"v2 frame of 15 bytes, fixed path", v2_of_text(7), fast, "", 20},
        {"v2 frame, 1.9.3", v2_of_text(7), {"D0", "KF", true, 1, 9, 3}, "", 250},
        {"v2 frame, 2.0.0", v2_of_text(7), {"D0", "KF", true, 2, 0, 0}, "", 250},
        {"v2 frame, no firmware", v2_of_text(7), {"D0", "", false, -1, -1, -1}, "", 250},
        {"no pace at all", legacy_of(24), fast, "@pace 0 @pace_byte 0", 0},
        {"attributes set the gap", identity_request, fast, "@pace 40 @pace_byte 20", 52},
    };
    for (const auto& c : cases) {
        // A fresh rig for each row, since a gap left over from the row before would delay the
        // first message.
        support::rig_fixture f{plain_ports, c.box_args};
        add_record(f, c.display);
        const double t0 = f.now();
        f.obj().queue_to(0, c.first, display::never_coalesced);
        f.obj().queue_to(0, v2_of_text(7), display::never_coalesced);
        // Longer than the largest gap in the table, so both messages are out by then.
        f.advance(1000);
        EXPECT_THAT(times_at(f, "D0", t0), ElementsAre(0, c.gap)) << c.what;
    }
}

TEST(output_queue, a_burst_goes_out_with_the_gap_of_each_message) {
    support::rig_fixture f{plain_ports};
    add_record(f, {"D0"});
    const double t0 = f.now();
    f.send("sysex 240 126 127 6 1 247"); // 6 bytes: 13 ms
    f.send("cur hello");                 // 9 bytes: 14 ms
    f.send("next 東京");                 // V2 of 14 bytes on 2.0.1: the 20 ms floor
    f.send("lsr");
    f.advance(1000);
    // Each time is the sum of the gaps before it: 13, then 13 + 14 = 27, then 27 + 20 = 47.
    EXPECT_THAT(times_at(f, "D0", t0), ElementsAre(0, 13, 27, 47));
    EXPECT_TRUE(f.output_idle());
}

// Looks into the waiting queue itself, in order: record index, kind, bytes. Kind 0 is written as
// the digit, since the character would be a NUL inside the line.
std::vector<std::string> queued(const norva& n) {
    std::vector<std::string> lines;
    for (const auto& m : n.m_outq)
        lines.push_back(std::to_string(m.device) + " " + (m.kind ? std::string(1, m.kind) : "0") + " " +
                        hex(m.bytes));
    return lines;
}

TEST(output_queue, a_newer_title_replaces_the_waiting_one_for_the_same_display_and_slot_only) {
    support::rig_fixture f{plain_ports};
    add_record(f, {"D0"});
    add_record(f, {"D1"});
    f.send("cur a");
    f.send("next x");
    f.send("sysex 1 2");
    f.send("sysex 1 2"); // kind 0: never coalesced, even with the same bytes
    f.send("cur b");
    f.send("prev p");
    f.send("cur c");
    // A replaced message loses its place, and the new one joins at the end: "cur b" removes the
    // waiting "cur a" and queues behind the sysex, then "cur c" does the same behind "prev p".
    // Even the first message is still waiting, because the clock has not moved.
    EXPECT_THAT(queued(f.obj()),
                ElementsAre("0 c F0 63 20 58 F7", "1 c F0 63 20 58 F7", "0 0 01 02", "1 0 01 02", "0 0 01 02",
                            "1 0 01 02", "0 a F0 61 20 50 F7", "1 a F0 61 20 50 F7", "0 b F0 62 20 43 F7",
                            "1 b F0 62 20 43 F7"));
    f.advance(1000);
    EXPECT_THAT(f.received_bytes("D0"), ElementsAre(hex("F0 63 20 58 F7"), hex("01 02"), hex("01 02"),
                                                    hex("F0 61 20 50 F7"), hex("F0 62 20 43 F7")));
}

TEST(output_queue, invalid_index_and_empty_messages_are_ignored) {
    support::rig_fixture f{plain_ports};
    add_record(f, {"D0"});
    f.obj().queue_to(-1, identity_request, display::never_coalesced);
    f.obj().queue_to(norva::aux_device, identity_request, display::never_coalesced);
    // Index 1 is one past the only record.
    f.obj().queue_to(1, identity_request, 'b');
    f.obj().queue_to(0, {}, display::never_coalesced);
    f.send("sysex");
    // Checked before the clock moves, so idle means that nothing was queued, not that it was
    // queued and already sent.
    EXPECT_TRUE(f.output_idle());
    f.advance(1000);
    EXPECT_TRUE(f.received("D0").empty());
}

TEST(output_queue, a_send_that_throws_is_reported_and_the_queue_carries_on_after_the_normal_gap) {
    support::rig_fixture f{plain_ports};
    add_record(f, {"D0"});
    add_record(f, {"D1"});
    f.sim().fail_send("D0", "port gone");
    const double t0 = f.now();
    // D0 fails at 0 ms, D1 is sent at 22 and D0 fails again at 35. D1's success in between does
    // not make D0's second failure news, so a failing streak belongs to its device.
    f.obj().queue_to(0, legacy_of(24), display::never_coalesced);
    f.obj().queue_to(1, identity_request, display::never_coalesced);
    f.obj().queue_to(0, identity_request, display::never_coalesced);
    f.advance(1000);
    // One line for the failing device, not one per message.
    EXPECT_THAT(f.errors(), ElementsAre("send failed: port gone"));
    // 22 ms is the gap of the 24-byte frame that failed: a failed send costs as much time as a
    // good one.
    EXPECT_THAT(times_at(f, "D1", t0), ElementsAre(22));
    EXPECT_TRUE(f.output_idle());

    // Once a send goes through again, the next failure is news.
    f.sim().fail_send("D0", "");
    f.obj().queue_to(0, identity_request, display::never_coalesced);
    f.advance(1000);
    f.sim().fail_send("D0", "port gone again");
    f.obj().queue_to(0, identity_request, display::never_coalesced);
    f.advance(1000);
    EXPECT_THAT(f.errors(), ElementsAre("send failed: port gone", "send failed: port gone again"));
    // Only the message sent between the two failing spells arrived; the failed ones are not tried
    // again.
    EXPECT_THAT(f.received_bytes("D0"), ElementsAre(identity_request));
}

// A display drops a frame that arrives while it still renders the previous one, so the gap of the
// last message of a run is waited out even when the queue went idle meanwhile; a real idle period
// costs nothing.
TEST(output_queue, a_message_after_the_queue_drained_waits_only_for_what_is_left_of_the_last_gap) {
    // sent_at is the later of queued_after and the gap of the last message: 10 ms into a gap of
    // 250 gives 250, while 400 ms gives 400.
    struct idle_case {
        const char* what;
        std::vector<std::uint8_t> last;
        record_setup display;
        double queued_after;
        double sent_at;
    };
    const record_setup old_path{"D0", "KF", true, 1, 9, 3};
    const idle_case cases[] = {
        {"v2 on the old path, 10 ms later", v2_of_text(7), old_path, 10, 250},
        {"v2 on the old path, as the gap ends", v2_of_text(7), old_path, 250, 250},
        {"v2 on the old path, after a real idle", v2_of_text(7), old_path, 400, 400},
        {"identity request, 5 ms later", identity_request, {"D0"}, 5, 13},
        {"identity request, after a real idle", identity_request, {"D0"}, 100, 100},
    };
    for (const auto& c : cases) {
        support::rig_fixture f{plain_ports};
        add_record(f, c.display);
        const double t0 = f.now();
        f.obj().queue_to(0, c.last, display::never_coalesced);
        f.advance(c.queued_after);
        // Without an empty queue at this point the row would only repeat the burst test. The gap
        // must outlive the queue running dry.
        ASSERT_TRUE(f.output_idle()) << c.what;
        f.send("cur hello");
        f.advance(1000);
        EXPECT_THAT(times_at(f, "D0", t0), ElementsAre(0, c.sent_at)) << c.what;
    }
}

// A setting put back must not leave the queue waiting out the gap it made: the next message is due
// at the last send plus the gap under the settings now in force, and never later than before.
TEST(output_queue, a_pacing_change_applies_to_the_gap_under_way) {
    struct change_case {
        const char* what;
        std::vector<std::uint8_t> first;
        record_setup display;
        const char* box_args;
        double changed_at;
        const char* change;
        double sent_at;
    };
    const record_setup fast{"D0", "KF", true, 1, 9, 4};
    const record_setup old_path{"D0", "KF", true, 1, 9, 3};
    const change_case cases[] = {
        {"pace put back after a huge one", identity_request, fast, "@pace 2147483647", 1000, "pace 10", 1000},
        {"pace lowered mid-gap", identity_request, fast, "", 2, "pace 0", 3},
        {"pace raised mid-gap does not stretch it", identity_request, fast, "", 2, "pace 1000", 13},
        {"pace_byte lowered", legacy_of(24), fast, "", 1, "pace_byte 0", 10},
        {"pace_byte put back", legacy_of(24), fast, "@pace_byte 2147483647", 500, "pace_byte 5", 500},
        {"pace_cjk lowered", v2_of_text(7), old_path, "", 10, "pace_cjk 100", 100},
        {"pace_cjk_fast lowered", v2_of_text(7), fast, "", 5, "pace_cjk_fast 0", 17},
        {"fastrx_fw lowered to the display's firmware", v2_of_text(7), old_path, "", 10, "fastrx_fw 1.9.3",
         20},
        {"a setting that is not a number", identity_request, fast, "", 2, "pace zero", 13},
    };
    for (const auto& c : cases) {
        support::rig_fixture f{plain_ports, c.box_args};
        add_record(f, c.display);
        const double t0 = f.now();
        f.obj().queue_to(0, c.first, display::never_coalesced);
        f.obj().queue_to(0, identity_request, display::never_coalesced);
        f.advance(c.changed_at);
        f.send(c.change);
        f.advance(1000);
        EXPECT_THAT(times_at(f, "D0", t0), ElementsAre(0, c.sent_at)) << c.what;
    }
}

// The same for the gap an idle queue still owes, and for lowering it twice: a later rise keeps
// the shorter gap.
TEST(output_queue, a_pacing_change_applies_to_the_gap_an_idle_queue_owes) {
    support::rig_fixture f{plain_ports, "@pace 100000"};
    add_record(f, {"D0"});
    const double t0 = f.now();
    f.obj().queue_to(0, identity_request, display::never_coalesced);
    f.advance(10);
    ASSERT_TRUE(f.output_idle());
    f.send("pace 50");
    f.send("pace 100000");
    f.send("cur held");
    f.advance(100);
    f.send("pace 10");
    f.send("cur back");
    f.advance(1000);
    EXPECT_THAT(times_at(f, "D0", t0), ElementsAre(0, 53, 110));
    EXPECT_THAT(f.received_bytes("D0").back(), testing::Eq(hex("F0 62 20 42 41 43 4B F7")));
}

TEST(output_queue, a_connect_command_does_not_wait_out_the_gap_of_the_connection_it_closed) {
    // A maker's port name with nothing behind it: nothing answers, only the requests show.
    support::rig_fixture f{R"({"ports":[{"name":"Floor Norva"}]})", "@pace 100000 @poll 0"};
    f.send("bang");
    f.advance(10);
    f.send("bang");
    f.advance(10);
    EXPECT_THAT(times_at(f, "Floor Norva", 0), ElementsAre(0, 10));
}

TEST(output_queue, the_first_message_of_a_fresh_queue_goes_at_once) {
    support::rig_fixture f{plain_ports};
    add_record(f, {"D0"});
    f.advance(50);
    const double t0 = f.now();
    f.send("cur hello");
    // Runs what is due now without moving the clock, so any wait before the first message would
    // leave nothing received.
    f.advance(0);
    EXPECT_THAT(times_at(f, "D0", t0), ElementsAre(0));
}

} // namespace

namespace {

// The same, seen by an emulated display on the old receive path: nothing it is sent gets lost.
TEST(output_queue, an_old_path_display_keeps_every_title_sent_around_an_idle_queue) {
    support::rig_fixture f{
        R"({"ports":[{"name":"Norva","device":{"kind":"display","code":"KF","firmware":"1.9.3"}}]})"};
    // Has to repeat the firmware of the emulated device, as no identity exchange fills it in here.
    // The default 2.0.1 would give a gap of 20 ms instead of 250.
    add_record(f, {"Norva", "KF", true, 1, 9, 3});
    f.send("cur 東京");
    // Well inside the 250 ms that follow the V2 title, so the next one has to be held back
    // although nothing else is waiting.
    f.advance(10);
    f.send("next hello");
    f.advance(1000);
    const auto shown = f.sim().display("Norva");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->cur_title, "東京");
    EXPECT_EQ(shown->next_title, "HELLO");
    EXPECT_EQ(shown->dropped, 0);
}

} // namespace
