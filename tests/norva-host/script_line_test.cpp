// Script lines: messages, directives and what is skipped; every malformed form is refused.
#include "apps/norva-host/script_line.h"

#include "platform/runtime/message_line.h"

#include <gtest/gtest.h>

namespace norva_host {
namespace {

// Pins the grammar of script lines. parse_line sorts a line into one of three alternatives,
// nothing, message or directive, and throws line_error for what fits none of them. A leading "#"
// makes a comment and a leading "!" a directive; other text is a selector with atoms. parse_byte
// reads a single byte token, while the choice between decimal and bare hex is made for a whole
// !send line. needs_simulator then tells which directives depend on the simulator.
TEST(host_script_line, blank_and_comment_lines_do_nothing) {
    // The comment mark wins over the directive mark behind it, and a lone carriage return counts
    // as blank, so files with CRLF line ends work.
    for (const auto* text : {"", "   ", "\t\r", "# a comment", "   # indented", "#!wait 5"})
        EXPECT_TRUE(std::holds_alternative<nothing>(parse_line(text))) << '"' << text << '"';
}

TEST(host_script_line, messages_are_a_selector_and_atoms) {
    const auto line = parse_line(R"(  aux_open "USB MIDI A" 3 2.5)");
    // std::get throws when the line holds another alternative, so it also checks the kind. The
    // reference points into line, which has to outlive it.
    const auto& m = std::get<message>(line);
    EXPECT_EQ(m.selector.str(), "aux_open");
    EXPECT_EQ(runtime::format_atoms(m.args), R"("USB MIDI A" 3 2.5)");
    EXPECT_TRUE(std::get<message>(parse_line("bang")).args.empty());
}

TEST(host_script_line, directives_with_their_arguments) {
    // Returns a copy, because the parsed line is a temporary that is gone once the lambda returns.
    const auto d = [](const char* text) { return std::get<directive>(parse_line(text)); };

    EXPECT_EQ(d("!wait 1500").kind, directive_kind::wait);
    EXPECT_DOUBLE_EQ(d("!wait 1500").ms, 1500);
    EXPECT_DOUBLE_EQ(d("!wait 0.5").ms, 0.5);
    EXPECT_DOUBLE_EQ(d("!wait 0").ms, 0);

    const std::vector<std::pair<const char*, directive_kind>> named{
        {"!plug Synth", directive_kind::plug},       {"!unplug Synth", directive_kind::unplug},
        {"!silence Synth", directive_kind::silence}, {"!revive Synth", directive_kind::revive},
        {"!reboot Synth", directive_kind::reboot},
    };
    for (const auto& [text, kind] : named) {
        EXPECT_EQ(d(text).kind, kind) << text;
        EXPECT_EQ(d(text).port, "Synth") << text;
    }
    EXPECT_EQ(d(R"(!unplug "PlayAUDIO12 Port 1")").port, "PlayAUDIO12 Port 1");
    // A port name made of digits stays text and does not become a number.
    EXPECT_EQ(d("!plug 12").port, "12");

    // Decimal and 0x forms may be mixed in one line, with either case of the x: 0X7f is 127. 0 and
    // 255 are the ends of the range.
    const auto send = d(R"(!send "Pellan 2" 0x90 60 0X7f 0 255)");
    EXPECT_EQ(send.kind, directive_kind::send);
    EXPECT_EQ(send.port, "Pellan 2");
    EXPECT_EQ(send.bytes, (std::vector<std::uint8_t>{0x90, 60, 0x7F, 0, 255}));

    const auto fail = d(R"(!fail open "Floor Norva")");
    EXPECT_EQ(fail.kind, directive_kind::fail);
    EXPECT_EQ(fail.fault, fault_kind::open);
    EXPECT_EQ(fail.port, "Floor Norva");
    // Leaving out the port widens a fault to every port, and leaving out the fault after !heal
    // widens it to every fault. These are told apart from named ones by an empty port and an empty
    // optional.
    EXPECT_EQ(d("!fail send").fault, fault_kind::send);
    EXPECT_EQ(d("!fail send").port, "") << "every port";
    EXPECT_EQ(d("!fail listing").fault, fault_kind::listing);
    EXPECT_EQ(d("!heal observer").fault, fault_kind::observer);
    EXPECT_EQ(d("!heal observer").kind, directive_kind::heal);
    EXPECT_FALSE(d("!heal").fault) << "every fault";

    EXPECT_EQ(d("!show").kind, directive_kind::show);
    EXPECT_EQ(d("  !quit").kind, directive_kind::quit);
}

TEST(host_script_line, malformed_lines_are_refused) {
    // Some of these differ by little from valid lines. In "F0 126" the letter makes the whole line
    // bare hex, where each byte needs two digits, so 126 is refused; "1F0" fails for the same
    // reason. The quoted "F0 7E" is one token, not two bytes. open and send faults accept a port,
    // but listing and observer do not.
    for (const auto* text : {
             "12 poll",            // a number is no selector
             "2.5",                //
             R"(cur "no closing)", // unterminated quote
             "!",
             "! wait 5", // no directive name
             "!nosuch",  // unknown directive
             "!wait",
             "!wait soon",
             "!wait -1",
             "!wait 1 2",
             "!plug",
             "!plug a b",
             R"(!plug "unterminated)",
             "!send",
             "!send Synth",
             "!send Synth 256",
             "!send Synth -1",
             "!send Synth 1.5",
             "!send Synth 0x",
             "!send Synth 0x1FF",
             "!send Synth F0 126", // two-digit hex and decimal in one line
             "!send Synth F0 7G",
             "!send Synth 1F0",
             R"(!send Synth "F0 7E")",
             "!send Synth 0xG1",
             "!fail",
             "!fail everything",
             "!fail open a b",
             "!fail listing Synth",
             "!heal observer Synth",
             "!heal opne",
             "!show now",
             "!quit 1",
         }) {
        // Callers of parse_line need to catch only line_error, as it covers a bad byte inside a
        // line too, such as 256.
        EXPECT_THROW(parse_line(text), line_error) << text;
    }
}

TEST(host_script_line, bytes_in_decimal_or_hex) {
    const std::vector<std::pair<const char*, int>> good{
        {"0", 0}, {"255", 255}, {"0x0", 0}, {"0xF0", 240}, {"0Xf7", 247}, {"0x7e", 126}, {"007", 7}};
    for (const auto& [token, value] : good)
        EXPECT_EQ(parse_byte(token), value) << token;
    // "F0" is refused here although "!send Synth F0" is valid: a token on its own needs the 0x
    // prefix to be hex.
    for (const auto* token : {"", "256", "-1", "0x", "0x100", "x10", "F0", "1e2", "12a", " 1"})
        EXPECT_THROW(parse_byte(token), directive_error) << '"' << token << '"';
}

// Bytes copied from a midi< line are read as they were printed; lines that could be decimal stay
// decimal, so every script written before keeps its meaning.
TEST(host_script_line, send_reads_bytes_as_norva_host_prints_them) {
    // One letter among unprefixed bytes turns the whole line to hex: in "90 3C 64" the C makes 90
    // mean 144 and 64 mean 100. An 0x prefix has no such effect on its neighbours, so the 10 in
    // "0xF0 10 0xF7" stays ten.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> rows{
        {"!send Synth F0 7E 10 06 02 00 5A 1E 4B F7",
         {0xF0, 0x7E, 0x10, 0x06, 0x02, 0x00, 0x5A, 0x1E, 0x4B, 0xF7}},
        {"!send Synth f0 7e 7f 06 01 f7", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {"!send Synth F0", {0xF0}},
        {"!send Synth 90 3C 64", {0x90, 0x3C, 0x64}},
        {"!send Synth 10 20 30", {10, 20, 30}}, // no letter: decimal, as before
        {"!send Synth 0x90 60 100", {0x90, 60, 100}},
        {"!send Synth 0xF0 10 0xF7", {0xF0, 10, 0xF7}},
        {R"(!send "Pellan 2"  F0 7E   F7)", {0xF0, 0x7E, 0xF7}},
    };
    for (const auto& [text, bytes] : rows) {
        const auto line = parse_line(text);
        ASSERT_TRUE(std::holds_alternative<directive>(line)) << text;
        EXPECT_EQ(std::get<directive>(line).bytes, bytes) << text;
    }
}

TEST(host_script_line, only_wait_and_quit_work_without_the_simulator) {
    // The two lists are written out by hand, so a new directive kind goes unchecked until it is
    // added to one of them.
    for (const auto kind : {directive_kind::wait, directive_kind::quit})
        EXPECT_FALSE(needs_simulator(kind));
    for (const auto kind : {directive_kind::plug, directive_kind::unplug, directive_kind::silence,
                            directive_kind::revive, directive_kind::reboot, directive_kind::send,
                            directive_kind::fail, directive_kind::heal, directive_kind::show})
        EXPECT_TRUE(needs_simulator(kind)) << directive_name(kind);
}

} // namespace
} // namespace norva_host
