#pragma once
// Host directives: script lines beginning with '!' that act on the host and the simulated rig
// rather than on the object.
#include "c74_min.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sim {
class system;
}

namespace norva_host {

enum class directive_kind { wait, plug, unplug, silence, revive, reboot, send, fail, heal, show, quit };

// What !fail injects and !heal lifts: opening a port, sending to it, listing the ports, making an
// observer.
enum class fault_kind { open, send, listing, observer };

struct directive {
    directive_kind kind = directive_kind::quit;
    double ms = 0;                   // wait
    std::string port;                // plug ... send; fail and heal open/send (empty: every port)
    std::vector<std::uint8_t> bytes; // send
    std::optional<fault_kind> fault; // fail; heal (none: every fault)
};

struct directive_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "!send \"Pellan 2\" 0x90 60 100". Throws directive_error naming what is wrong.
directive parse_directive(std::string_view line);

// A byte written in decimal (0-255) or 0x-hex (0x00-0xFF). Throws directive_error.
std::uint8_t parse_byte(std::string_view token);

// The bytes of "!send NAME BYTES...": tokens are the line's atoms (tokens[2] on are the bytes),
// line its text. A line whose bytes are all two hex digits with at least one letter A-F among
// them ("F0 7E 10 06 F7", as norva-host prints bytes) is read as hex; any other line byte by byte
// with parse_byte, so "10 20" stays decimal. Throws directive_error.
std::vector<std::uint8_t> parse_bytes(const c74::min::atoms& tokens, std::string_view line);

// "!plug", for messages.
std::string directive_name(directive_kind kind);

// wait and quit belong to the host's clock and input; every other directive needs the simulator.
bool needs_simulator(directive_kind kind);

// The text an injected fault throws, as the failure lines of the object print it.
std::string fault_text(fault_kind fault, std::string_view port);

// Applies a rig directive (plug ... heal) to the simulator; show returns the drawing, the others
// an empty text. Throws std::exception from the simulator (an unknown port).
std::string apply(const directive& d, sim::system& rig);

} // namespace norva_host
