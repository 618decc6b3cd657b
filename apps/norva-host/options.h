#pragma once
// The command line of norva-host.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace norva_host {

enum class midi_choice { sim, system };
enum class clock_choice { real, virtual_time };

struct options {
    std::optional<midi_choice> midi;   // unset: chosen by resolve()
    std::string midi_api;              // --midi system:API; empty: libremidi's default
    std::optional<clock_choice> clock; // unset: virtual for the simulator, real for system MIDI
    std::string rig_path;              // empty: the built-in default rig
    std::string script_path;           // empty: standard input
    std::string external_path;         // empty: the module this build made
    bool timestamps = false;
    bool show = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> box_args; // everything after "--"
};

struct option_error : std::runtime_error {
    option_error(const std::string& text, bool usage)
        : std::runtime_error{text}
        , show_usage{usage} {}
    bool show_usage; // a malformed command line, rather than a contradiction in a valid one
};

// The arguments after the program name. Throws option_error.
options parse_options(const std::vector<std::string>& args);

// Fills in the MIDI system and the clock. Without --midi: the simulator when this build has no
// system MIDI or when --rig or --show ask for it, otherwise system MIDI. Throws option_error when
// a simulator-only option meets --midi system.
options resolve(options given, bool system_midi_built_in);

// "korvane.norva @poll 50": the box arguments quoted again where they hold blanks or quotes.
std::string box_text(const std::vector<std::string>& box_args);

std::string usage();

// "norva-host 0.1.0", for --version.
std::string version_text();

} // namespace norva_host
