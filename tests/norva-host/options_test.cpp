// The command line: options, defaults that depend on the MIDI system, and the box text.
#include "apps/norva-host/options.h"

#include <gtest/gtest.h>

namespace norva_host {
namespace {

// Checks how a command line turns into settings and how box arguments turn into text.
// parse_options reads the raw strings alone; resolve then fills in the MIDI and clock choices that
// depend on whether a MIDI system is built in, and refuses combinations that contradict each
// other. Both report trouble as option_error, whose show_usage separates a malformed line (true)
// from well-formed options that clash (false). box_text takes the kind of list that parse_options
// collects after "--".
TEST(host_options, reads_every_option_in_both_forms) {
    const auto o = parse_options({"--midi", "sim", "--rig=r.json", "--script", "s.norva", "--clock=real",
                                  "--timestamps", "--show", "--external", "m.so", "--", "@poll", "50"});
    EXPECT_EQ(o.midi, midi_choice::sim);
    EXPECT_EQ(o.clock, clock_choice::real);
    EXPECT_EQ(o.rig_path, "r.json");
    EXPECT_EQ(o.script_path, "s.norva");
    EXPECT_EQ(o.external_path, "m.so");
    EXPECT_TRUE(o.timestamps);
    EXPECT_TRUE(o.show);
    EXPECT_EQ(o.box_args, (std::vector<std::string>{"@poll", "50"}));
}

TEST(host_options, version_and_help_are_flags) {
    EXPECT_TRUE(parse_options({"--version"}).version);
    EXPECT_TRUE(parse_options({"--help"}).help);
    // A flag takes no value, so "=1" is an error even though the option itself is known.
    EXPECT_THROW(parse_options({"--version=1"}), option_error);
    EXPECT_EQ(version_text(), "norva-host " NORVA_VERSION "\n");
}

TEST(host_options, everything_after_the_separator_belongs_to_the_box) {
    const auto o = parse_options({"--", "--show", "@probe_ports", "0"});
    // The same word sets the flag when it stands before "--"; after it, the text is passed on
    // untouched, dashes included.
    EXPECT_FALSE(o.show);
    EXPECT_EQ(o.box_args, (std::vector<std::string>{"--show", "@probe_ports", "0"}));
}

TEST(host_options, malformed_command_lines_ask_for_the_usage) {
    // Covers unknown options, a missing or empty value in both forms, a value outside the choices,
    // a value given to a flag, and a bare word before "--".
    const std::vector<std::vector<std::string>> bad{
        {"--loud"}, {"-x"},        {"--midi"},     {"--midi", "alsa"}, {"--clock", "fast"},
        {"--rig"},  {"--rig", ""}, {"--show=yes"}, {"--script="},      {"poll"},
    };
    for (const auto& args : bad) {
        try {
            parse_options(args);
            ADD_FAILURE() << "accepted " << args.front();
        } catch (const option_error& e) {
            EXPECT_TRUE(e.show_usage) << args.front();
        }
    }
}

TEST(host_options, defaults_follow_the_midi_system) {
    struct row {
        std::vector<std::string> args;
        bool built_in;
        midi_choice midi;
        clock_choice clock;
    };
    // The clock follows the MIDI choice unless it is given: sim runs on virtual time, system on
    // real time. --rig and --show pull the choice to sim even where a MIDI system is built in.
    const std::vector<row> rows{
        {{}, false, midi_choice::sim, clock_choice::virtual_time},
        {{}, true, midi_choice::system, clock_choice::real},
        {{"--rig", "r.json"}, true, midi_choice::sim, clock_choice::virtual_time},
        {{"--show"}, true, midi_choice::sim, clock_choice::virtual_time},
        {{"--midi", "sim"}, true, midi_choice::sim, clock_choice::virtual_time},
        {{"--midi", "system"}, false, midi_choice::system, clock_choice::real},
        {{"--clock", "real"}, false, midi_choice::sim, clock_choice::real},
        {{"--midi", "system", "--clock", "virtual"}, true, midi_choice::system, clock_choice::virtual_time},
    };
    for (const auto& r : rows) {
        const auto o = resolve(parse_options(r.args), r.built_in);
        EXPECT_EQ(o.midi, r.midi) << testing::PrintToString(r.args);
        EXPECT_EQ(o.clock, r.clock) << testing::PrintToString(r.args);
    }
}

TEST(host_options, simulator_options_refuse_system_midi) {
    for (const auto& args : {std::vector<std::string>{"--midi", "system", "--rig", "r.json"},
                             std::vector<std::string>{"--midi", "system", "--show"}}) {
        try {
            // built_in is true here, so the refusal can only come from the combination of options.
            resolve(parse_options(args), true);
            ADD_FAILURE() << "accepted " << args.back();
        } catch (const option_error& e) {
            EXPECT_FALSE(e.show_usage);
        }
    }
}

TEST(host_options, box_text_quotes_arguments_that_need_it) {
    // A space, a quote, a backslash or an empty argument calls for quotes. Without them the empty
    // argument would vanish from the text.
    EXPECT_EQ(box_text({}), "korvane.norva");
    EXPECT_EQ(box_text({"@poll", "50", "@probe_ports", "0"}), "korvane.norva @poll 50 @probe_ports 0");
    EXPECT_EQ(box_text({"USB MIDI A"}), R"(korvane.norva "USB MIDI A")");
    EXPECT_EQ(box_text({R"(say "hi")", ""}), R"(korvane.norva "say \"hi\"" "")");
    EXPECT_EQ(box_text({R"(a\b)"}), R"(korvane.norva "a\\b")");
}

} // namespace
} // namespace norva_host
