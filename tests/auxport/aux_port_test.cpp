// The aux port on simulated rigs: choosing, opening, switching, sending and what it receives.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using support::hex;
using support::rig_fixture;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::Not;

// Gives one hex string for each message the port received, so a test checks where messages begin
// and end as well as their bytes: one send of 1 2 3 is the single entry "01 02 03", never three
// entries.
std::vector<std::string> sent_to(const rig_fixture& f, const std::string& port) {
    std::vector<std::string> messages;
    for (const auto& b : f.received_bytes(port))
        messages.push_back(hex(b));
    return messages;
}

// Inputs Synth Port, Port; outputs My Port Out, Port: on each side a substring match comes first.
const char* crossed_rig = R"({"ports":[
    {"name":"Synth Port","direction":"in"}, {"name":"My Port Out","direction":"out"}, {"name":"Port"}]})";

// "Port" is also part of "Synth Port" and "My Port Out", which the rig lists earlier. A search
// that took the first substring would pick a wrong port on both sides, so each side is checked by
// its own traffic.
TEST(aux_open, exact_name_beats_an_earlier_substring_on_both_sides) {
    rig_fixture f{crossed_rig};
    f.send("aux_open Port");
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_open Port"));

    f.send("aux_send 65");
    // 65 is 0x41. It must reach the output named exactly, and the earlier substring match must
    // stay silent.
    EXPECT_THAT(sent_to(f, "Port"), ElementsAre("41"));
    EXPECT_THAT(sent_to(f, "My Port Out"), IsEmpty());

    // The two messages differ in their middle byte, so the single aux_rx line below tells which
    // input was heard.
    f.sim().send_from_port("Synth Port", {0xF0, 0x01, 0xF7}); // not the chosen input
    f.sim().send_from_port("Port", {0xF0, 0x02, 0xF7});
    f.advance(10);
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_open Port", "aux_rx 240 2 247"));
}

// Input USB MIDI In A, output USB MIDI A.
const char* usb_rig = R"({"ports":[
    {"name":"USB MIDI In A","direction":"in"}, {"name":"USB MIDI A","direction":"out"},
    {"name":"Other","direction":"both"}]})";

// The two atoms are joined with a blank into "USB MIDI", which both halves of the device contain.
// Input and output have different names here, and the output's is the one reported and kept. The
// status line quotes it because it contains blanks.
TEST(aux_open, substring_of_two_atoms_reports_the_outputs_name) {
    rig_fixture f{usb_rig};
    f.send("aux_open USB MIDI");
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_open \"USB MIDI A\""));
    EXPECT_EQ(f.aux_port_name(), "USB MIDI A");
    // One handle for the input and one for the output.
    EXPECT_EQ(f.sim().open_handles(), 2);

    // A short message, not SysEx: 0x90 0x3C 0x64 comes out as 144 60 100. It belongs to the status
    // outlet alone, so outlet 2, where an opened device's notes come out, must stay empty.
    f.sim().send_from_port("USB MIDI In A", {0x90, 0x3C, 0x64});
    f.advance(10);
    EXPECT_THAT(f.outlet_lines(1), Contains("aux_rx 144 60 100"));
    EXPECT_THAT(f.outlet_lines(0), IsEmpty());
    EXPECT_THAT(f.outlet_lines(2), IsEmpty());
    EXPECT_THAT(f.errors(), IsEmpty());
    EXPECT_THAT(f.posts(), IsEmpty());
}

// The order matters to a patch that follows the status lines: if aux_closed came after the second
// aux_open, the patch would end up believing that nothing is open.
TEST(aux_open, switching_closes_and_reports_the_old_port_first) {
    rig_fixture f{usb_rig};
    f.send("aux_open USB MIDI");
    f.send("aux_open Other");
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("aux_open \"USB MIDI A\"", "aux_closed \"USB MIDI A\"", "aux_open Other"));
    // Still one pair. A count of 4 would mean the old input and output had been left open.
    EXPECT_EQ(f.sim().open_handles(), 2);

    f.send("aux_send 1 2 3");
    EXPECT_THAT(sent_to(f, "Other"), ElementsAre("01 02 03"));
    EXPECT_THAT(sent_to(f, "USB MIDI A"), IsEmpty());
}

// The old port is given up even though the new name leads nowhere, so a mistyped name costs the
// open connection. The number 2 becomes part of the name, which is reported as it was asked for.
TEST(aux_open, no_match_closes_the_open_port_then_fails) {
    rig_fixture f{usb_rig};
    f.send("aux_open Other");
    f.send("aux_open Nowhere 2");
    EXPECT_THAT(f.outlet_lines(1),
                ElementsAre("aux_open Other", "aux_closed Other", "aux_open_failed \"Nowhere 2\""));
    EXPECT_EQ(f.sim().open_handles(), 0);
    EXPECT_THAT(f.errors(), IsEmpty()); // a name that matches nothing is no console error
    EXPECT_THAT(f.posts(), IsEmpty());
}

// "In A" is found in "USB MIDI In A" but not in "USB MIDI A" or "Other", so there is an input and
// no output to go with it. The pair is refused as a whole, and the matching input must not stay
// open.
TEST(aux_open, an_input_or_output_alone_is_no_match) {
    rig_fixture f{usb_rig};
    f.send("aux_open In A"); // only the input has it
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_open_failed \"In A\""));
    EXPECT_EQ(f.sim().open_handles(), 0);
}

// A bare aux_open is no request at all: the open port is kept and no status is sent.
TEST(aux_open, without_arguments_does_nothing) {
    rig_fixture f{usb_rig};
    f.send("aux_open Other");
    f.clear();
    f.send("aux_open");
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
    EXPECT_EQ(f.aux_port_name(), "Other");
}

// Unlike the bare message, this one carries an argument and so counts as a request: the open port
// is closed first, then the failure is reported.
TEST(aux_open, an_empty_name_opens_nothing) {
    rig_fixture f{usb_rig};
    f.send("aux_open Other");
    f.clear();
    f.send(R"(aux_open "")");
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_closed Other", "aux_open_failed \"\""));
    EXPECT_EQ(f.sim().open_handles(), 0);
    EXPECT_EQ(f.aux_port_name(), "");
}

// Aux In is the input, Aux Out the output, so the output is open when the input fails.
const char* split_rig =
    R"({"ports":[{"name":"Aux In","direction":"in"}, {"name":"Aux Out","direction":"out"}]})";

// The output opens first. When it fails nothing is open; when the input fails after it, the output
// stays for aux_send while the port counts as closed: no name, and a close that says nothing.
TEST(aux_open, a_failed_open_keeps_what_it_had_opened) {
    struct failure_case {
        const char* port;
        int left_open;
        std::vector<std::string> errors_after_send;
        std::vector<std::string> sent;
    };
    for (const auto& c : {failure_case{"Aux Out", 0, {"aux_send: no aux port open"}, {}},
                          failure_case{"Aux In", 1, {}, {"41"}}}) {
        rig_fixture f{split_rig, "@poll 100"};
        f.send("bang");
        f.sim().fail_open(c.port, "device busy");
        f.send("aux_open Aux");
        EXPECT_THAT(f.errors(), ElementsAre("aux_open failed: device busy")) << c.port;
        EXPECT_THAT(f.outlet_lines(1), Contains("aux_open_failed Aux")) << c.port;
        EXPECT_EQ(f.sim().open_handles(), c.left_open) << c.port;
        EXPECT_EQ(f.aux_port_name(), "") << c.port;
        f.clear();
        f.send("status");
        EXPECT_THAT(f.posts(), Contains("aux port: (closed)")) << c.port;

        f.clear();
        f.send("aux_send 65");
        EXPECT_THAT(f.errors(), ElementsAreArray(c.errors_after_send)) << c.port;
        EXPECT_THAT(sent_to(f, "Aux Out"), ElementsAreArray(c.sent)) << c.port;
        // Nothing follows a port that never opened whole: no heal, however the ports change.
        f.sim().fail_open(c.port, "");
        f.sim().unplug("Aux Out");
        f.sim().plug("Aux Out");
        f.advance(1000);
        EXPECT_THAT(f.outlet_lines(1), Not(Contains(testing::StartsWith("aux_")))) << c.port;
        f.send("aux_close");
        EXPECT_THAT(f.outlet_lines(1), Not(Contains(testing::StartsWith("aux_")))) << c.port;
        EXPECT_EQ(f.sim().open_handles(), 0) << c.port;
        EXPECT_FALSE(f.aux_port_open()) << c.port;
    }
}

// The listing fails before any name can be compared. The patch sees the same aux_open_failed as
// for an unknown name, but here the console gets an error with the reason too.
TEST(aux_open, a_listing_failure_is_reported_as_a_failed_open) {
    rig_fixture f{usb_rig};
    f.sim().fail_listing("no MIDI service");
    f.send("aux_open Other");
    EXPECT_THAT(f.errors(), ElementsAre("aux_open failed: no MIDI service"));
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_open_failed Other"));
}

// Values outside 0 to 255 are dropped one by one and the rest still goes out: 300 -1 65 leaves 65,
// sent as 41. If no value is left, no message is sent, not even an empty one, and neither the
// console nor the status outlet mentions it.
TEST(aux_send, sends_the_byte_values_at_once_as_one_message) {
    struct send_case {
        const char* line;
        std::vector<std::string> sent;
    };
    const send_case cases[] = {
        {"aux_send 240 126 127 6 1 247", {"F0 7E 7F 06 01 F7"}},
        {"aux_send 300 -1 65", {"41"}},
        {"aux_send 999", {}},
        {"aux_send", {}},
    };
    for (const auto& c : cases) {
        // A new rig for each case, so that one case's messages cannot count for the next.
        rig_fixture f{usb_rig};
        f.send("aux_open Other");
        f.clear();
        f.send(c.line);
        // Unpaced: it has gone out before any time passes.
        EXPECT_THAT(sent_to(f, "Other"), ElementsAreArray(c.sent)) << c.line;
        EXPECT_THAT(f.console(), IsEmpty()) << c.line;
        EXPECT_THAT(f.outlet_lines(1), IsEmpty()) << c.line;
    }
}

// Covers both ways to have nothing open: never opened, and closed again.
TEST(aux_send, with_nothing_open_is_an_error) {
    rig_fixture f{usb_rig};
    f.send("aux_send 240 247");
    EXPECT_THAT(f.errors(), ElementsAre("aux_send: no aux port open"));

    f.send("aux_open Other");
    f.send("aux_close");
    f.clear();
    f.send("aux_send 1");
    // The same error is said again although it was already given above, because a port was opened
    // in between.
    EXPECT_THAT(f.errors(), ElementsAre("aux_send: no aux port open"));
    EXPECT_THAT(sent_to(f, "Other"), IsEmpty());
}

// The reason given by the MIDI layer is passed on after the fixed "aux_send failed: ".
TEST(aux_send, a_send_failure_is_reported) {
    rig_fixture f{usb_rig};
    f.send("aux_open Other");
    f.sim().fail_send("Other", "cable pulled");
    f.send("aux_send 1 2");
    EXPECT_THAT(f.errors(), ElementsAre("aux_send failed: cable pulled"));
}

TEST(aux_close, reports_the_name_once_and_closes_both_sides) {
    rig_fixture f{usb_rig};
    f.send("aux_close"); // nothing open: nothing at all
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
    EXPECT_THAT(f.console(), IsEmpty());

    f.send("aux_open USB MIDI");
    f.send("aux_close");
    // The second close finds nothing open and adds no second aux_closed.
    f.send("aux_close");
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_open \"USB MIDI A\"", "aux_closed \"USB MIDI A\""));
    EXPECT_EQ(f.sim().open_handles(), 0);
    EXPECT_TRUE(f.aux_port_name().empty());

    // Proves that the input side is closed too: what the device still sends must add no aux_rx
    // line, so the list is the same as before.
    f.sim().send_from_port("USB MIDI In A", {0xF0, 0xF7});
    f.advance(10);
    EXPECT_THAT(f.outlet_lines(1), ElementsAre("aux_open \"USB MIDI A\"", "aux_closed \"USB MIDI A\""));
}

// Deleting the box releases both handles just as aux_close does, but without the aux_closed line.
TEST(aux_close, closing_the_box_sends_no_status) {
    rig_fixture f{usb_rig};
    f.send("aux_open Other");
    f.clear();
    f.close_box();
    EXPECT_THAT(f.outlet_lines(1), IsEmpty());
    EXPECT_EQ(f.sim().open_handles(), 0);
}

// A display to reconnect and an unrelated port for the aux traffic.
const char* display_and_aux_rig = R"({"ports":[
    {"name":"Floor Norva","model":"Floor Norva","device":{"kind":"display","firmware":"2.0.1"}},
    {"name":"Aux Synth"}]})";

// Polling is off, so only the two bangs connect devices. The reply comes in before any time has
// passed since the second one, when a mix-up between the new devices and the aux input would show.
TEST(aux_receive, a_sysex_reply_right_after_a_reconnection_is_still_aux_traffic) {
    rig_fixture f{display_and_aux_rig, "@poll 0"};
    f.send("aux_open Aux Synth");
    f.send("bang");
    f.advance(2000);
    f.send("bang"); // a new generation of devices; the aux port stays open
    f.clear();

    // An Identity Reply shape, so that a wrong route would show as a parsed identity.
    const auto reply = hex("F0 7E 11 06 02 00 5A 1E 4B 5A 00 00 01 09 02 03 00 F7");
    // The same 18 bytes in decimal, as the outlet prints them: F0 is 240, 5A is 90.
    const std::string as_ints = "240 126 17 6 2 0 90 30 75 90 0 0 1 9 2 3 0 247";
    f.sim().send_from_port("Aux Synth", reply);
    f.advance(1);
    EXPECT_THAT(f.outlet_lines(1), Contains("aux_rx " + as_ints));
    EXPECT_THAT(f.outlet_lines(0), Not(Contains(as_ints)));
    // This rejects an identity line from any device, the display included, not just one made from
    // the aux reply.
    EXPECT_THAT(f.outlet_lines(1), Not(Contains(testing::StartsWith("identity"))));
    // Only the display is a device; the aux port must not have been added as one.
    EXPECT_EQ(f.record_count(), 1u);
    EXPECT_EQ(f.aux_port_name(), "Aux Synth");
}

} // namespace
