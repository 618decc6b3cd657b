// What an Identity Reply does to a device record, and what it reports.
#include "tests/devices/open_ports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using devices_test::open_pair;
using devices_test::reply;
using devices_test::reply_fields;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;

// Plain ports: what the host sends is recorded, and nobody answers.
const char* ports = R"({"ports":[{"name":"Floor Norva"},{"name":"Stage Left"},{"name":"Spare"}]})";

// f has to be declared before o, since members are initialised in that order and o refers to an
// object that f owns. Two of the three ports are opened, so 0 and 1 are the only valid indexes.
struct opened {
    support::rig_fixture f{ports};
    norva& o = f.obj();
    opened() {
        open_pair(f, "Floor Norva");
        open_pair(f, "Stage Left");
    }
    // Hands out the live record, so a test can set probe or code fields by hand and see what the
    // next reply does with them.
    norva::vdev& d(int i) { return f.record(i); }
};

TEST(identity, first_reply_identifies_reports_and_schedules_the_handshake) {
    opened t;
    // The reply is passed straight to the parser: these ports have no device behind them that
    // could answer.
    t.o.parse_identity(0,
                       reply({.model = 'F', .major = 2, .minor = 0, .patch = 1, .build = 7, .cjk_tier = 1}));

    EXPECT_THAT(t.f.posts(), ElementsAre(R"(identity: [0] "Floor Norva" -> KF fw 2.0.1 b7 (v2))"));
    const auto status = t.f.outlet_lines(1);
    // front() on an empty vector is undefined, so an absent status must end the test first. Only
    // the first line is compared, as other status lines may follow it.
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.front(), "identity 0 KF 2 0 1 v2 1 cjk_tier 1");

    const auto& d = t.d(0);
    EXPECT_EQ(d.code, "KF");
    EXPECT_EQ(d.fw_major, 2);
    EXPECT_EQ(d.fw_minor, 0);
    EXPECT_EQ(d.fw_patch, 1);
    EXPECT_EQ(d.fw_build, 7);
    EXPECT_TRUE(d.is_v2);
    EXPECT_EQ(d.cjk_tier, 1);
    EXPECT_EQ(d.name, "Floor Norva");
    // A first identification owes the device two bursts and puts its index on the pending list
    // that the connect timer serves.
    EXPECT_EQ(d.connect_bursts, 2);
    EXPECT_THAT(t.f.connect_pending(), ElementsAre(0));
    EXPECT_EQ(t.d(1).code, ""); // the other record is untouched

    // The connect timer is armed: the first burst goes out 200 ms after the reply.
    t.f.advance(199);
    // One millisecond early there must be neither a status line nor a frame; the next millisecond
    // brings the burst. Device 1 never identified itself and must stay out of it.
    EXPECT_THAT(t.f.outlet_lines(1), Not(Contains(R"(connected 0 "Floor Norva")")));
    EXPECT_THAT(t.f.received_bytes("Floor Norva"), IsEmpty());
    t.f.advance(1);
    EXPECT_THAT(t.f.outlet_lines(1), Contains(R"(connected 0 "Floor Norva")"));
    EXPECT_THAT(t.f.outlet_lines(1), Not(Contains(R"(connected 1 "Stage Left")")));
}

struct report_case {
    const char* what;
    std::vector<int> bytes;
    const char* line;
    const char* status;
};

TEST(identity, identity_line_and_status_message) {
    auto short_reply = reply({.model = 'V'});
    // The version starts at byte 12, so cutting the reply to 12 bytes keeps the code and drops
    // everything after it. The numbers are then reported as -1 and the tier as 0.
    short_reply.resize(12);
    // The posted line ends in one of three ways: "(v2)", the note on the fork, or nothing for
    // plain legacy firmware. The fork reports its own numbers, 2 0 0, but v2 0.
    const report_case cases[] = {
        {"legacy 1.9.2", reply({.major = 1, .minor = 9, .patch = 2, .build = 3, .cjk_tier = 0}),
         R"(identity: [1] "Stage Left" -> KF fw 1.9.2 b3)", "identity 1 KF 1 9 2 v2 0 cjk_tier 0"},
        {"the 2.0.0 fork", reply({.major = 2, .minor = 0, .patch = 0, .build = 9, .cjk_tier = 2}),
         R"(identity: [1] "Stage Left" -> KF fw 2.0.0 b9 (2.0.0 fork: treated as legacy 1.9.2))",
         "identity 1 KF 2 0 0 v2 0 cjk_tier 2"},
        {"a zumi on 1.10.0", reply({.model = 'Z', .major = 1, .minor = 10, .patch = 0}),
         R"(identity: [1] "Stage Left" -> KZ fw 1.10.0 b7 (v2))", "identity 1 KZ 1 10 0 v2 1 cjk_tier 1"},
        {"a reply without version", short_reply, R"(identity: [1] "Stage Left" -> KV fw -1.-1.-1 b-1)",
         "identity 1 KV -1 -1 -1 v2 0 cjk_tier 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an unidentified device: a second reply with the same code on the same
        // record would be routine and report nothing.
        opened t;
        t.o.parse_identity(1, c.bytes);
        EXPECT_THAT(t.f.posts(), ElementsAre(c.line));
        const auto status = t.f.outlet_lines(1);
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.front(), c.status);
    }
}

TEST(identity, a_routine_reply_changes_only_version_and_heartbeat_and_says_nothing) {
    opened t;
    t.o.parse_identity(0, reply());
    // The second burst is due 1500 ms after the reply, so 2000 ms leaves nothing pending that
    // could be mistaken for an effect of the next reply.
    t.f.advance(2000); // both handshake bursts are over
    ASSERT_TRUE(t.f.connect_pending().empty());
    t.d(0).probe_outstanding = true; // a heartbeat probe waits for its answer
    t.f.clear();

    // The code is still KF, the device ID is not 0 and no probe was missed, so this is neither a
    // new device nor a reboot. The version moves from 2.0.1 to 2.1.4 without a word.
    t.o.parse_identity(0, reply({.major = 2, .minor = 1, .patch = 4, .build = 8, .cjk_tier = 2}));

    EXPECT_THAT(t.f.posts(), IsEmpty());
    EXPECT_THAT(t.f.outlet_lines(1), IsEmpty());
    EXPECT_FALSE(t.d(0).probe_outstanding);
    EXPECT_EQ(t.d(0).fw_minor, 1);
    EXPECT_EQ(t.d(0).fw_patch, 4);
    EXPECT_EQ(t.d(0).fw_build, 8);
    EXPECT_EQ(t.d(0).cjk_tier, 2);
    EXPECT_TRUE(t.f.connect_pending().empty());
    // Waits past both burst delays to show that no timer was started either.
    t.f.advance(2000);
    EXPECT_THAT(t.f.received_bytes("Floor Norva"), IsEmpty());
}

TEST(identity, a_boot_announcement_is_a_reboot_and_restarts_the_handshake) {
    opened t;
    t.o.parse_identity(0, reply());
    t.f.advance(2000);
    t.f.clear();

    // On a device that is already identified, device ID 0 alone makes the reply a reboot, even
    // with the same code and version.
    t.o.parse_identity(0, reply({.device_id = 0}));

    EXPECT_THAT(
        t.f.posts(),
        ElementsAre(R"(reboot: [0] "Floor Norva" (KF) sent a boot announcement — re-sending connect burst)"));
    EXPECT_THAT(t.f.outlet_lines(1), IsEmpty());
    EXPECT_THAT(t.f.connect_pending(), ElementsAre(0));
    // Both bursts had been used up, so the count is back at 2 and not left at 0: a rebooted
    // display gets the full handshake again.
    EXPECT_EQ(t.d(0).connect_bursts, 2);
}

TEST(identity, a_reply_after_missed_probes_is_a_reboot) {
    opened t;
    t.o.parse_identity(0, reply());
    t.f.advance(2000);
    t.d(0).probe_outstanding = true;
    // One missed probe is enough. An outstanding probe with none missed, as in the routine case,
    // is just answered.
    t.d(0).missed_probes = 1;
    t.f.clear();

    t.o.parse_identity(0, reply());

    EXPECT_THAT(
        t.f.posts(),
        ElementsAre(R"(reboot: [0] "Floor Norva" (KF) back after missed probes — re-sending connect burst)"));
    EXPECT_FALSE(t.d(0).probe_outstanding);
    // The count has to return to 0, or the next routine reply would be taken for another reboot.
    EXPECT_EQ(t.d(0).missed_probes, 0);
    EXPECT_THAT(t.f.connect_pending(), ElementsAre(0));
}

TEST(identity, a_zumi_reboot_is_posted_but_gets_no_handshake) {
    opened t;
    t.o.parse_identity(1, reply({.model = 'Z'}));
    // A KZ is kept off the pending list when it is first identified as well as after a reboot, and
    // its burst count stays 0 throughout.
    EXPECT_TRUE(t.f.connect_pending().empty());
    t.f.clear();

    t.o.parse_identity(1, reply({.model = 'Z', .device_id = 0}));
    EXPECT_THAT(
        t.f.posts(),
        ElementsAre(R"(reboot: [1] "Stage Left" (KZ) sent a boot announcement — re-sending connect burst)"));
    EXPECT_TRUE(t.f.connect_pending().empty());
    EXPECT_EQ(t.d(1).connect_bursts, 0);
}

TEST(identity, a_demoted_device_or_a_new_code_is_identified_afresh) {
    opened t;
    t.o.parse_identity(0, reply());
    t.f.advance(2000);

    // Demoted by the heartbeat.
    t.d(0).code.clear();
    t.f.clear();
    t.o.parse_identity(0, reply());
    EXPECT_THAT(t.f.posts(), ElementsAre(R"(identity: [0] "Floor Norva" -> KF fw 2.0.1 b7 (v2))"));
    EXPECT_THAT(t.f.outlet_lines(1), Contains("identity 0 KF 2 0 1 v2 1 cjk_tier 1"));
    EXPECT_THAT(t.f.connect_pending(), ElementsAre(0));
    // Empties the pending list, so the check at the end of this test speaks for the KV alone.
    t.f.advance(2000);

    // Another model behind the same port.
    t.f.clear();
    // A different code replaces the old identity in full: is_v2 drops to false with 1.9.2, and a
    // KV gets no handshake, unlike the KF before it.
    t.o.parse_identity(0, reply({.model = 'V', .major = 1, .minor = 9, .patch = 2}));
    EXPECT_THAT(t.f.posts(), ElementsAre(R"(identity: [0] "Floor Norva" -> KV fw 1.9.2 b7)"));
    EXPECT_FALSE(t.d(0).is_v2);
    EXPECT_TRUE(t.f.connect_pending().empty());
}

TEST(identity, what_is_not_a_reply_of_a_known_model_for_a_listed_device_changes_nothing) {
    opened t;
    // An accepted reply would clear both fields, so setting them first makes even a silent
    // acceptance visible.
    t.d(0).probe_outstanding = true;
    t.d(0).missed_probes = 1;

    // With two devices open, index 2 is the first one past the end. Negative indexes and
    // aux_device must be refused as well, before a record is looked up.
    t.o.parse_identity(5, reply());
    t.o.parse_identity(2, reply());
    t.o.parse_identity(-1, reply());
    t.o.parse_identity(norva::aux_device, reply());
    // These two use a valid index, so here the message itself is what gets refused: an unknown
    // model letter, then a request instead of a reply.
    t.o.parse_identity(0, reply({.model = 'X'}));
    t.o.parse_identity(0, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});

    for (int i : {0, 1}) {
        EXPECT_EQ(t.d(i).code, "");
        EXPECT_EQ(t.d(i).fw_major, -1);
    }
    EXPECT_TRUE(t.d(0).probe_outstanding);
    EXPECT_EQ(t.d(0).missed_probes, 1);
    EXPECT_THAT(t.f.posts(), IsEmpty());
    EXPECT_THAT(t.f.outlet_lines(1), IsEmpty());
    EXPECT_TRUE(t.f.connect_pending().empty());
}

} // namespace
