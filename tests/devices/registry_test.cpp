// Opening and closing device records on simulated ports.
#include "tests/devices/open_ports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using devices_test::input_named;
using devices_test::open_pair;
using devices_test::output_named;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks that the list of open records and the simulator's port handles stay in step. open_pair
// opens the output and input of one name through open_device, which returns the new record's index
// or -1, and close_all empties the list and raises the generation. Each test builds its own
// rig_fixture, so indices and handles start afresh. Opening and closing take effect within the
// call; arriving messages wait for a drain, which port_sends runs.
const char* two_ports = R"({"ports":[{"name":"Floor Norva"},{"name":"Pellan"}]})";

TEST(registry, indices_count_from_zero_and_start_again_after_close_all) {
    support::rig_fixture f{two_ports};
    EXPECT_EQ(open_pair(f, "Floor Norva"), 0);
    EXPECT_EQ(open_pair(f, "Pellan"), 1);
    ASSERT_EQ(f.record_count(), 2u);
    // A record holds two handles, one for its output and one for its input, so two records make 4.
    EXPECT_EQ(f.sim().open_handles(), 4);

    const auto& d = f.record(1);
    EXPECT_EQ(d.name, "Pellan");
    EXPECT_TRUE(d.out && d.in);
    EXPECT_EQ(d.code, "");
    // Opening alone says nothing of the device. -1 marks an unknown version part, since 0 is a
    // real one, as in 2.0.1.
    EXPECT_EQ(d.fw_major, -1);
    EXPECT_EQ(d.fw_minor, -1);
    EXPECT_EQ(d.fw_patch, -1);
    EXPECT_EQ(d.fw_build, -1);
    EXPECT_EQ(d.cjk_tier, -1);
    EXPECT_FALSE(d.is_v2);
    EXPECT_TRUE(d.hosted);
    EXPECT_FALSE(d.probe_outstanding);
    EXPECT_EQ(d.missed_probes, 0);
    EXPECT_EQ(d.connect_bursts, 0);

    const auto generation = f.generation();
    f.obj().close_all();
    EXPECT_EQ(f.record_count(), 0u);
    EXPECT_EQ(f.generation(), generation + 1);
    EXPECT_EQ(f.sim().open_handles(), 0);

    EXPECT_EQ(open_pair(f, "Pellan"), 0);
    EXPECT_EQ(f.record(0).name, "Pellan");
    EXPECT_TRUE(f.errors().empty());
}

TEST(registry, an_open_that_throws_leaves_nothing_open) {
    support::rig_fixture f{two_ports};
    ASSERT_EQ(open_pair(f, "Floor Norva"), 0);

    f.sim().fail_open("Pellan", "device is busy");
    EXPECT_EQ(open_pair(f, "Pellan"), -1);
    // The output opens and the input throws: the output must not stay open either.
    EXPECT_EQ(f.obj().open_device(output_named("Floor Norva"), input_named("Pellan")), -1);

    EXPECT_EQ(f.record_count(), 1u);
    EXPECT_EQ(f.sim().open_handles(), 2);
    EXPECT_THAT(f.errors(),
                ElementsAre("open_device failed: device is busy", "open_device failed: device is busy"));

    f.sim().fail_open("Pellan", "");
    // The two failures used up no index: one record is open, so this one gets 1.
    EXPECT_EQ(open_pair(f, "Pellan"), 1);
}

TEST(registry, close_all_on_an_empty_list_still_resets_everything) {
    support::rig_fixture f;
    auto& o = f.obj();
    f.send("counts"); // the counts of the empty list go out and are remembered
    ASSERT_THAT(f.last_counts(), ElementsAre(0, 0, 0, 0));
    f.strand_pending_work();
    ASSERT_THAT(f.connect_pending(), ElementsAre(0, 2));
    ASSERT_FALSE(f.output_idle());
    // A callback of an input already gone, not yet drained.
    o.handle_incoming(0, devices_test::midi_message({0x90, 0x3C, 0x64}), f.generation());
    // Nothing has advanced the fixture since the callback, so its message still waits for
    // close_all to drop it.
    ASSERT_EQ(f.inbox_size(), 1u);
    const auto generation = f.generation();

    o.close_all();

    EXPECT_EQ(f.generation(), generation + 1);
    // -1 can be no real count, so the zeros remembered above are truly forgotten.
    EXPECT_THAT(f.last_counts(), ElementsAre(-1, -1, -1, -1));
    EXPECT_THAT(f.connect_pending(), IsEmpty());
    EXPECT_TRUE(f.connect_bursts_idle());
    EXPECT_TRUE(f.output_idle());
    EXPECT_EQ(f.queued(), 0u);
    EXPECT_EQ(f.inbox_size(), 0u);
}

// Clock (F8) and active sensing (FE) must leave no line, while start (FA, decimal 250) comes out
// of outlet 2 and the SysEx out of outlet 0, framing bytes included.
TEST(registry, the_input_delivers_sysex_but_neither_clock_nor_active_sensing) {
    support::rig_fixture f{two_ports};
    ASSERT_EQ(open_pair(f, "Pellan"), 0);
    devices_test::port_sends(f, "Pellan", {0xF8});
    devices_test::port_sends(f, "Pellan", {0xFE});
    devices_test::port_sends(f, "Pellan", {0xFA});
    devices_test::port_sends(f, "Pellan", {0xF0, 0x01, 0xF7});
    EXPECT_THAT(f.outlet_lines(2), ElementsAre("250"));
    EXPECT_THAT(f.outlet_lines(0), ElementsAre("240 1 247"));
}

TEST(registry, closing_the_box_closes_every_port) {
    support::rig_fixture f{two_ports};
    ASSERT_EQ(open_pair(f, "Floor Norva"), 0);
    ASSERT_EQ(open_pair(f, "Pellan"), 1);
    // No close_all comes first: closing the box must itself release all four handles.
    f.close_box();
    EXPECT_EQ(f.sim().open_handles(), 0);
}

} // namespace
