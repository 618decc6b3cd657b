/*
 * Reads the command line in two steps and builds the texts that go with it. parse_options records
 * what was given and leaves the MIDI system and clock unset when they were not named; resolve then
 * fills those in and refuses contradictions. The order matters, since resolve can tell a default
 * from a choice only by what is unset. box_text puts the arguments after "--" back into one line
 * that can be parsed again.
 */
#include "apps/norva-host/options.h"

#include <string_view>

namespace norva_host {
namespace {

// "sim", "system" or "system:API"; the API is checked against the build when the system is made.
midi_choice midi_from(const std::string& value, std::string& api) {
    if (value == "sim") return midi_choice::sim;
    if (value == "system") return midi_choice::system;
    // "system:" is seven characters, so a bare "system:" falls through to the error, while
    // "system:jack" leaves "jack" in api.
    if (value.starts_with("system:") && value.size() > 7) {
        api = value.substr(7);
        return midi_choice::system;
    }
    throw option_error{"--midi takes sim, system or system:API (e.g. system:jack), not '" + value + "'",
                       true};
}

clock_choice clock_from(const std::string& value) {
    if (value == "real") return clock_choice::real;
    if (value == "virtual") return clock_choice::virtual_time;
    throw option_error{"--clock takes real or virtual, not '" + value + "'", true};
}

std::string quoted_if_needed(const std::string& arg) {
    // An empty argument is quoted as well, since it would otherwise vanish from the joined text.
    // For example, a"b becomes "a\"b", with the inner quote escaped.
    if (!arg.empty() && arg.find_first_of(" \t\"\\") == std::string::npos) return arg;
    std::string text = "\"";
    for (const char c : arg) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text + '"';
}

} // namespace

// Options are handled from left to right, so a later --rig, --script or --clock replaces an
// earlier one.
options parse_options(const std::vector<std::string>& args) {
    options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // Looked for before anything is split or matched, so what follows goes to the box
        // untouched even if it looks like an option of the host.
        if (name == "--") {
            o.box_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        // "--rig FILE" or "--rig=FILE".
        std::optional<std::string> inline_value;
        // Split at the first '=' only: "--rig=a=b" gives the name --rig and the value a=b. Short
        // options such as -h are not split. The value is copied before the name is cut.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inline_value = name.substr(eq + 1);
            name.resize(eq);
        }
        // Takes the next argument by advancing i, so it may be called only once for an option.
        // What follows is taken as it is, even when it begins with "--".
        const auto value = [&]() -> std::string {
            if (inline_value) return *inline_value;
            if (i + 1 >= args.size()) throw option_error{name + " needs a value", true};
            return args[++i];
        };
        // Refuses "--show=yes" rather than ignoring the value.
        const auto flag = [&](bool& target) {
            if (inline_value) throw option_error{name + " takes no value", true};
            target = true;
        };

        // An empty name is refused here because an empty path in options means that the option was
        // not given.
        const auto path = [&] {
            auto text = value();
            if (text.empty()) throw option_error{name + " needs a file name", true};
            return text;
        };

        if (name == "--midi")
            o.midi = midi_from(value(), o.midi_api);
        else if (name == "--clock")
            o.clock = clock_from(value());
        else if (name == "--rig")
            o.rig_path = path();
        else if (name == "--script")
            o.script_path = path();
        else if (name == "--external")
            o.external_path = path();
        else if (name == "--timestamps")
            flag(o.timestamps);
        else if (name == "--show")
            flag(o.show);
        else if (name == "--help" || name == "-h")
            flag(o.help);
        else if (name == "--version")
            flag(o.version);
        else
            throw option_error{"unknown option '" + args[i] + "'", true};
    }
    return o;
}

options resolve(options o, bool system_midi_built_in) {
    // These two make sense only with the simulator, so they choose it when --midi is absent, even
    // in a build that has system MIDI.
    const bool wants_sim = !o.rig_path.empty() || o.show;
    if (!o.midi) o.midi = (!system_midi_built_in || wants_sim) ? midi_choice::sim : midi_choice::system;
    // Reached with a rig or show set only when --midi system was given outright, as the default
    // above never pairs them. These errors leave the usage text out, since the line itself was
    // well formed.
    if (*o.midi == midi_choice::system) {
        if (!o.rig_path.empty()) throw option_error{"--rig is for the simulator, not --midi system", false};
        if (o.show) throw option_error{"--show draws the simulator's displays, not --midi system", false};
    }
    // Comes after the MIDI system is settled because it depends on it: --show alone gives the
    // simulator and so virtual time, while --midi system gives real time. A clock that was named
    // is kept with either.
    if (!o.clock) o.clock = *o.midi == midi_choice::sim ? clock_choice::virtual_time : clock_choice::real;
    return o;
}

std::string box_text(const std::vector<std::string>& box_args) {
    std::string text = "korvane.norva";
    for (const auto& arg : box_args)
        text += ' ' + quoted_if_needed(arg);
    return text;
}

// Written by hand, so a change to the options, their defaults or the directives has to be made
// here too.
std::string usage() {
    return "usage: norva-host [--midi sim|system[:API]] [--rig FILE] [--script FILE] [--clock real|virtual]\n"
           "                  [--timestamps] [--show] [--external PATH] [-- box arguments]\n"
           "       norva-host --help | --version\n"
           "\n"
           "Loads the korvane.norva plug-in, creates one box with the box arguments (e.g. @poll 500),\n"
           "and sends it the Max messages read one per line from the script or standard input.\n"
           "With the simulator (--midi sim, the default without system MIDI or with --rig or --show)\n"
           "the clock is virtual: time moves only with !wait, so runs are exact and instant, and what a\n"
           "line sets going for later (replies, paced frames, polling) waits for a !wait.\n"
           "--clock real makes typed lines behave live: time runs on its own.\n"
           "Lines beginning with ! are host directives: !wait MS, !plug NAME, !unplug NAME,\n"
           "!silence NAME, !revive NAME, !reboot NAME, !send NAME BYTES..., !show, !quit;\n"
           "!fail open|send [NAME], !fail listing|observer and !heal ... inject and lift faults.\n"
           "!send takes bytes in decimal (144), as 0x90, or as norva-host prints them (F0 7E 7F 06 01 F7:\n"
           "a line of two-digit hex with a letter A-F in it).\n"
           "--midi system:API picks libremidi's backend by name (jack, alsa_seq, coremidi, winmm, ...).\n";
}

std::string version_text() {
    return "norva-host " NORVA_VERSION "\n";
}

} // namespace norva_host
