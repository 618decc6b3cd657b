// Port classification by the four names of a port, as one table.
#include "connection/port_classification.h"
#include "source/projects/korvane.norva/korvane.norva.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Runs each row of a table of port names through the three classifiers and compares their answers
// with the three flags stored in that row. A row holds its inputs first and its expected answers
// after them, and the rows are filled by position, so the field order here and the column order of
// the table must change together. The last test leaves the table and asks the object itself, to
// show that its own check follows the current probe_ports setting.
struct port_case {
    // All four are plain strings, so two swapped columns would still compile and only show up as
    // wrong results. An empty string stands for a name the port does not give.
    std::string port_name, model, display, manufacturer;
    // Input to the candidate check alone. Switching it off does not turn a host port into a direct
    // one: the row with model PlayAUDIO12 and maker Korvane expects false for both.
    bool probe_ports;
    // Depends on the port name alone, so it can disagree with direct both ways: "Pellan" with
    // model "USB MIDI Device" matches but is not direct, while "USB MIDI" with model "Korvane K1"
    // is direct without matching.
    bool name_match; // is_pellan(port name)
    // No row expects this together with direct; a port may also be neither, as "Host 1" is.
    bool candidate;  // port_is_candidate
    bool direct;     // port_is_direct_pellan
};

// GoogleTest finds this by argument lookup and uses it to print the row when a check fails, so it
// has to stay in the namespace of port_case. The expected flags are left out because the failing
// EXPECT_EQ already shows them.
std::ostream& operator<<(std::ostream& os, const port_case& c) {
    return os << '"' << c.port_name << "\" model \"" << c.model << "\" display \"" << c.display
              << "\" manufacturer \"" << c.manufacturer << "\" probe_ports " << c.probe_ports;
}

class classification : public testing::TestWithParam<port_case> {};

// The checks are EXPECT, not ASSERT, so one run of a row reports every classifier that disagrees.
TEST_P(classification, sorts_the_port) {
    const port_case& c = GetParam();
    // Filled by position too: port name, model, display, manufacturer.
    const connection::port_names names{c.port_name, c.model, c.display, c.manufacturer};
    EXPECT_EQ(connection::is_pellan(c.port_name), c.name_match);
    EXPECT_EQ(connection::port_is_candidate(c.probe_ports, names), c.candidate);
    EXPECT_EQ(connection::port_is_direct_pellan(names), c.direct);
}

// Short words for the probe column, to keep that input apart from the true and false of the three
// results beside it.
constexpr bool on = true, off = false;

// clang-format off
INSTANTIATE_TEST_SUITE_P(ports, classification, testing::Values(
    //         port name             model              display               manufacturer    probe match cand  direct
    port_case{"Floor Norva",         "",                "",                   "",             on,   true,  false, true},
    port_case{"FLOOR NORVA",         "",                "",                   "",             on,   true,  false, true},
    port_case{"Pellan 2",            "",                "",                   "",             on,   true,  false, true},
    port_case{"Acme zumi Out",       "",                "",                   "Acme",         on,   true,  false, true},
    port_case{"VARNEL duo",          "",                "",                   "",             on,   true,  false, true},
    port_case{"Floor FN",            "",                "",                   "",             on,   true,  false, true},
    port_case{"FN Floor",            "",                "",                   "",             on,   false, false, false},
    port_case{"Floorfn",             "",                "",                   "",             on,   false, false, false},
    port_case{"",                    "",                "",                   "",             on,   false, false, false},
    port_case{"\xE9NORVA\xFF",       "",                "",                   "",             on,   true,  false, true},
    // factory host-port names, punctuation and blanks ignored; hst and rpt only at the start
    port_case{"PlayAUDIO12 MIDI 1",  "",                "",                   "",             on,   false, true,  false},
    port_case{"PA-12 DIN",           "",                "",                   "",             on,   false, true,  false},
    port_case{"PlayAUDIO1U",         "",                "",                   "",             on,   false, true,  false},
    port_case{"Play AUDIO 12",       "",                "",                   "",             on,   false, true,  false},
    port_case{"iConnect Port 1",     "",                "",                   "",             on,   false, true,  false},
    port_case{"HST 3",               "",                "",                   "",             on,   false, true,  false},
    port_case{"RPT_2",               "",                "",                   "",             on,   false, true,  false},
    port_case{"USB HST",             "",                "",                   "",             on,   false, false, false},
    port_case{"Host 1",              "",                "",                   "",             on,   false, false, false},
    port_case{"PlayAUDIO12",         "",                "",                   "",             off,  false, false, false},
    port_case{"Port 1",              "",                "PlayAUDIO12 Port 1", "",             on,   false, true,  false},
    // a host port is never direct, whatever names the device or the maker
    port_case{"Pellan",              "PlayAUDIO12",     "",                   "",             on,   true,  true,  false},
    port_case{"Pellan",              "PlayAUDIO12",     "",                   "Korvane",      off,  true,  false, false},
    port_case{"Synth",               "",                "",                   "Korvane Audio", on,  false, false, true},
    port_case{"Synth",               "USB MIDI Device", "Synth",              "Korvane Audio", on,  false, false, true},
    port_case{"Synth",               "",                "iConnect Port 1",    "Korvane Audio", on,  false, true,  false},
    // only the most specific name counts: model, else display, else port name (without the maker test)
    port_case{"Pellan",              "USB MIDI Device", "",                   "",             on,   true,  false, false},
    port_case{"Pellan",              "",                "USB Audio",          "",             on,   true,  false, false},
    port_case{"Pellan",              "",                "Korvane Pellan",     "",             on,   true,  false, true},
    port_case{"USB MIDI",            "Korvane K1",      "",                   "",             on,   false, false, true},
    port_case{"USB MIDI",            "",                "Norva",              "",             on,   false, false, true},
    port_case{"Korvane K1",          "",                "",                   "",             on,   false, false, false},
    port_case{"Pellan",              "",                "",                   "",             on,   true,  false, true}));
// clang-format on

TEST(classification_members, port_is_candidate_reads_probe_ports) {
    midi::output_port port;
    port.port_name = "PlayAUDIO12 Port 1";
    // Built without box arguments, so the first check below also pins that probe_ports starts
    // switched on.
    support::rig_fixture f;
    EXPECT_TRUE(f.obj().port_is_candidate(port));
    // Takes effect on the next call, with no bang or reconnection in between.
    f.send("probe_ports 0");
    EXPECT_FALSE(f.obj().port_is_candidate(port));
    // With probing off the port is still no direct one; it simply falls in neither group.
    EXPECT_FALSE(connection::port_is_direct_pellan(port));
}

} // namespace
