// The line forms norva-host prints, which users' scripts and tests read.
#include "apps/norva-host/directives.h"
#include "apps/norva-host/output.h"
#include "sim/sim_system.h"

#include <gtest/gtest.h>

#include <sstream>

namespace norva_host {
namespace {

// Pins the exact text of the output lines and checks that rig directives act on the simulator. The
// line functions build one line each from an outlet, console or MIDI event; printer writes lines
// to a stream and puts a timestamp before them when it was given a clock. apply carries a
// directive out on a sim::system and throws when the port is unknown.
TEST(host_output, hex_pairs_in_upper_case) {
    EXPECT_EQ(hex(std::vector<std::uint8_t>{}), "");
    EXPECT_EQ(hex(std::vector<std::uint8_t>{0x0A}), "0A");
    EXPECT_EQ(hex(std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}), "F0 7E 7F 06 01 F7");
    EXPECT_EQ(hex(std::vector<std::uint8_t>{0x00, 0xFF, 0xab}), "00 FF AB");
}

TEST(host_output, timestamps_are_whole_when_they_can_be) {
    // Values are rounded to three decimals and trailing zeros dropped: 3.1239 gives 3.124, while
    // 7.0004 rounds to 7.000 and prints as 7. Large values must not switch to exponent form. The
    // closing space belongs to the stamp.
    const std::vector<std::pair<double, const char*>> rows{
        {0, "@0 "},          {1500, "@1500 "},         {12.25, "@12.25 "}, {0.5, "@0.5 "},
        {3.1239, "@3.124 "}, {86400000, "@86400000 "}, {7.0004, "@7 "},
    };
    for (const auto& [ms, text] : rows)
        EXPECT_EQ(timestamp(ms), text) << ms;
}

TEST(host_output, event_lines) {
    using c74::min::atoms;
    using c74::min::line_kind;
    EXPECT_EQ(outlet_line(1, atoms{"identity", 0, "KF", 2, 0, 1}), "outlet 1: identity 0 KF 2 0 1");
    // An atom with a space is quoted so that it still reads as one; the port name in a midi line
    // further down is not.
    EXPECT_EQ(outlet_line(1, atoms{"auto", 0, "Floor Norva"}), R"(outlet 1: auto 0 "Floor Norva")");
    EXPECT_EQ(outlet_line(2, atoms{144, 60, 100}), "outlet 2: 144 60 100");
    EXPECT_EQ(outlet_line(0, atoms{}), "outlet 0:");
    EXPECT_EQ(console_line(line_kind::post, "hello"), "post: hello");
    EXPECT_EQ(console_line(line_kind::warning, "careful"), "warning: careful");
    EXPECT_EQ(console_line(line_kind::error, "broken"), "error: broken");
    EXPECT_EQ(midi_line(true, "Floor Norva", std::vector<std::uint8_t>{0xF0, 0xF7}),
              "midi> Floor Norva: F0 F7");
    EXPECT_EQ(midi_line(false, "Synth", std::vector<std::uint8_t>{0x90, 60, 100}), "midi< Synth: 90 3C 64");
}

TEST(host_output, printer_stamps_every_line_of_a_block) {
    std::ostringstream out;
    double now = 20;
    printer p{out, [&now] { return now; }};
    p.line("post: a");
    // The lambda holds now by reference, so this assignment changes the stamp of whatever is
    // printed next.
    now = 20.5;
    // The newline at the end closes the last row and must not produce a fourth, empty, stamped
    // line.
    p.block("+--+\n|x |\n+--+\n");
    EXPECT_EQ(out.str(), "@20 post: a\n@20.5 +--+\n@20.5 |x |\n@20.5 +--+\n");

    std::ostringstream plain;
    printer q{plain};
    q.line("post: b");
    EXPECT_EQ(plain.str(), "post: b\n");
}

TEST(host_directives, rig_directives_reach_the_simulator) {
    sim::system rig{sim::parse_rig(R"({"ports":[{"name":"Synth"}]})")};
    std::vector<std::pair<std::string, sim::bytes>> sent;
    rig.on_port_sent = [&](const std::string& port, const sim::bytes& b) { sent.emplace_back(port, b); };

    EXPECT_EQ(apply(directive{directive_kind::send, 0, "Synth", {0x90, 60, 100}, {}}, rig), "");
    // Fatal on purpose, since sent[0] is read next.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::pair<std::string, sim::bytes>{"Synth", {0x90, 60, 100}}));

    EXPECT_THROW(apply(directive{directive_kind::plug, 0, "Nope", {}, {}}, rig), std::exception);
    EXPECT_THROW(apply(directive{directive_kind::send, 0, "Nope", {1}, {}}, rig), std::exception);
    // Unplug comes first so that plug brings back a port the rig declares; "Nope" above was never
    // declared and throws.
    EXPECT_NO_THROW(apply(directive{directive_kind::unplug, 0, "Synth", {}, {}}, rig));
    EXPECT_NO_THROW(apply(directive{directive_kind::plug, 0, "Synth", {}, {}}, rig));
}

} // namespace
} // namespace norva_host
