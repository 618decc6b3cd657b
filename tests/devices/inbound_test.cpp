// From the library thread to the outlets: the hand-over queue, routing, and stale messages.
#include "tests/devices/open_ports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using devices_test::midi_message;
using devices_test::open_pair;
using devices_test::port_sends;
using testing::ElementsAre;
using testing::IsEmpty;

// Both names can be opened in either order. The index a test gets back from open_pair follows the
// order of opening, so "Floor Norva" is device 1 in some tests and device 0 in others.
const char* ports = R"({"ports":[{"name":"Pellan"},{"name":"Floor Norva"}]})";

TEST(inbound, note_on_goes_out_of_the_third_outlet) {
    support::rig_fixture f{ports};
    ASSERT_EQ(open_pair(f, "Pellan"), 0);
    port_sends(f, "Pellan", {0x90, 0x3C, 0x64});
    // The outlets are read with no advance in between, so port_sends has to return with the
    // message already drained. Tests that call handle_incoming themselves must advance first.
    EXPECT_THAT(f.outlet_lines(2), ElementsAre("144 60 100"));
    EXPECT_THAT(f.outlet_lines(0), IsEmpty());
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
}

TEST(inbound, sysex_goes_out_of_the_first_outlet_and_to_the_parser) {
    support::rig_fixture f{ports};
    ASSERT_EQ(open_pair(f, "Pellan"), 0);
    ASSERT_EQ(open_pair(f, "Floor Norva"), 1);

    // An Identity Request echoed back is SysEx too, but changes no record.
    port_sends(f, "Floor Norva", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    EXPECT_THAT(f.outlet_lines(0), ElementsAre("240 126 127 6 1 247"));
    EXPECT_EQ(f.record(1).code, "");

    port_sends(f, "Floor Norva", devices_test::reply());
    // outlet_lines accumulates over the whole test, so the earlier SysEx is still the first line
    // here.
    EXPECT_THAT(f.outlet_lines(0),
                ElementsAre("240 126 127 6 1 247", "240 126 16 6 2 0 90 30 75 70 0 0 2 0 1 7 1 247"));
    // The reply came in on device 1, so only that record gets a code; record 0 shows that the
    // device index picks the record.
    EXPECT_EQ(f.record(1).code, "KF");
    EXPECT_EQ(f.record(0).code, "");
    EXPECT_THAT(f.outlet_lines(2), IsEmpty());
}

TEST(inbound, everything_queued_before_a_drain_comes_out_in_one_run_in_arrival_order) {
    support::rig_fixture f{ports};
    auto& o = f.obj();
    ASSERT_EQ(open_pair(f, "Pellan"), 0);
    ASSERT_EQ(open_pair(f, "Floor Norva"), 1);

    o.handle_incoming(0, midi_message({0x90, 0x3C, 0x64}), f.generation());
    o.handle_incoming(1, midi_message({0xF0, 0x01, 0xF7}), f.generation());
    // An empty message takes a place in the inbox, hence the count of 5, but produces no outlet
    // line: the drain below yields three lines on one outlet and one on another.
    o.handle_incoming(0, midi_message({}), f.generation());
    o.handle_incoming(1, midi_message({0xB0, 0x07, 0x7F}), f.generation());
    o.handle_incoming(0, midi_message({0x80, 0x3C, 0x00}), f.generation());
    EXPECT_EQ(f.inbox_size(), 5u);
    EXPECT_THAT(f.outlet_lines(2), IsEmpty()); // nothing on the calling thread

    // Runs the pending drain without moving the clock forward.
    f.advance(0);
    EXPECT_EQ(f.inbox_size(), 0u);
    // The middle line is from device 1 and its neighbours are from device 0: both devices share
    // this outlet, and arrival order holds across them.
    EXPECT_THAT(f.outlet_lines(2), ElementsAre("144 60 100", "176 7 127", "128 60 0"));
    EXPECT_THAT(f.outlet_lines(0), ElementsAre("240 1 247"));
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
}

TEST(inbound, aux_port_bytes_go_out_of_the_status_outlet_only) {
    support::rig_fixture f{ports};
    auto& o = f.obj();
    ASSERT_EQ(open_pair(f, "Floor Norva"), 0);
    // These are the same bytes that set a code when a device sends them, so the empty code at the
    // end is due to aux_device alone. SysEx and notes both come out as aux_rx lines on one outlet.
    o.handle_incoming(norva::aux_device, midi_message(devices_test::reply()), norva::never_stale);
    o.handle_incoming(norva::aux_device, midi_message({0x90, 0x3C, 0x64}), norva::never_stale);
    f.advance(0);
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("aux_rx 240 126 16 6 2 0 90 30 75 70 0 0 2 0 1 7 1 247", "aux_rx 144 60 100"));
    EXPECT_THAT(f.outlet_lines(0), IsEmpty());
    EXPECT_THAT(f.outlet_lines(2), IsEmpty());
    EXPECT_EQ(f.record(0).code, ""); // never parsed as an Identity Reply
}

TEST(inbound, a_reconnection_drops_what_old_devices_sent_but_not_what_the_aux_port_sent) {
    support::rig_fixture f{ports};
    auto& o = f.obj();
    ASSERT_EQ(open_pair(f, "Pellan"), 0);
    // Saved before close_all, because the messages of the old input have to carry this value even
    // after the reconnection.
    const auto old_generation = f.generation();

    // Queued before the reconnection, not yet drained.
    o.handle_incoming(0, midi_message({0x90, 0x01, 0x01}), old_generation);
    o.handle_incoming(norva::aux_device, midi_message({0xF0, 0x0A, 0xF7}), norva::never_stale);

    o.close_all();
    // The reopened pair gets index 0 again, so the device number cannot tell old messages from new
    // ones; only the generation can.
    ASSERT_EQ(open_pair(f, "Pellan"), 0);
    // A callback of the old input that ran late, during the reconnection.
    o.handle_incoming(0, midi_message({0x90, 0x03, 0x03}), old_generation);
    // The new device 0.
    o.handle_incoming(0, midi_message({0x90, 0x04, 0x04}), f.generation());
    // Four messages are waiting: two of the old generation, one from the aux port and one of the
    // current generation. The first two vanish in this drain, the other two come out.
    f.advance(0);

    EXPECT_THAT(f.outlet_lines(2), ElementsAre("144 4 4"));
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_rx 240 10 247"));
}

} // namespace

namespace {

// A patch may reconnect from inside an outlet send: the rest of the batch belongs to the old list.
TEST(inbound, a_reconnection_from_an_outlet_makes_the_rest_of_the_batch_stale) {
    support::rig_fixture f{ports};
    auto& o = f.obj();
    ASSERT_EQ(open_pair(f, "Floor Norva"), 0);
    int sysex_sends = 0;
    f.rt().on_outlet([&](const c74::min::object_base&, std::size_t n, const c74::min::atoms&) {
        // Only sends from the first outlet are counted, since the increment is skipped for other
        // outlets. The first such send sees 0 and goes on to reconnect; a second would return here
        // but still raise the count.
        if (n != 0 || sysex_sends++ > 0) return;
        o.close_all();
        ASSERT_EQ(open_pair(f, "Floor Norva"), 0);
    });
    // Both messages are queued under the generation that the handler is about to end. Sending the
    // first one triggers the reconnection, so the second must be dropped in the middle of the
    // batch, which leaves the count at 1.
    o.handle_incoming(0, midi_message(devices_test::reply()), f.generation());
    o.handle_incoming(0, midi_message({0xF0, 0x01, 0xF7}), f.generation());
    f.advance(0);
    EXPECT_EQ(sysex_sends, 1);
    EXPECT_EQ(f.record(0).code, ""); // the reply was not the new device's
}

} // namespace
