/*
 * Turns a '!' line into a checked directive and carries it out on the simulated rig.
 * parse_directive splits the line into atoms, finds the kind by its name and checks the arguments
 * that kind takes, so apply can use the fields without checking them again. The bytes of !send are
 * read from the line's own text, because whether they are hex or decimal depends on how they were
 * typed. Malformed input ends in a directive_error before the rig is touched.
 */
#include "apps/norva-host/directives.h"

#include "platform/runtime/message_line.h"
#include "sim/sim_system.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <utility>

namespace norva_host {
namespace {

// Searched by kind_named from text to kind and by directive_name from kind to text. The size is
// part of the type, so it goes up with a new entry, and the list in kind_named's message is
// written by hand and has to follow.
constexpr std::array<std::pair<std::string_view, directive_kind>, 11> names{{
    {"wait", directive_kind::wait},
    {"plug", directive_kind::plug},
    {"unplug", directive_kind::unplug},
    {"silence", directive_kind::silence},
    {"revive", directive_kind::revive},
    {"reboot", directive_kind::reboot},
    {"send", directive_kind::send},
    {"fail", directive_kind::fail},
    {"heal", directive_kind::heal},
    {"show", directive_kind::show},
    {"quit", directive_kind::quit},
}};

// The match is exact and case-sensitive, so !Wait is refused. The name comes here without its '!'.
directive_kind kind_named(std::string_view name) {
    for (const auto& [text, kind] : names)
        if (text == name) return kind;
    throw directive_error{
        "unknown directive !" + std::string{name} +
        " (known: !wait !plug !unplug !silence !revive !reboot !send !fail !heal !show !quit)"};
}

directive_error bad_byte(std::string_view token) {
    return directive_error{"bad byte '" + std::string{token} +
                           "' (0-255 in decimal, 0x00-0xFF, or a line of two-digit hex as norva-host "
                           "prints it, e.g. F0 7E 7F 06 01 F7)"};
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool is_hex_letter(char c) {
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The words of a line as written, split at blanks.
std::vector<std::string_view> words(std::string_view line) {
    // The views point into line and are valid only as long as its text is. Quotes mean nothing
    // here: "Pellan 2" gives two words, the first with the opening quote and the second with the
    // closing one.
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const auto start = line.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos) return out;
        // The last word may have no blank after it; find_first_of then gives npos, the largest
        // size, and min brings it down to the end of the line.
        const auto end = std::min(line.find_first_of(" \t\r\n", start), line.size());
        out.push_back(line.substr(start, end - start));
        at = end;
    }
}

// Bytes copied from a "midi<" or "midi>" line: every word two hex digits, and at least one letter
// among them, so that no decimal line (which never has letters) is read as hex.
bool printed_form(std::span<const std::string_view> bytes) {
    bool letter = false;
    for (const auto word : bytes) {
        // One word of another shape settles it for the whole line: in "F0 7" the 7 is a single
        // digit, so both words go to parse_byte, which refuses F0.
        if (word.size() != 2 || !is_hex_digit(word[0]) || !is_hex_digit(word[1])) return false;
        letter = letter || is_hex_letter(word[0]) || is_hex_letter(word[1]);
    }
    return letter;
}

// Read by read_fault to find a fault by name and walked by apply for a bare !heal, so a fault
// added here is lifted by that too.
constexpr std::array<std::pair<std::string_view, fault_kind>, 4> faults{{
    {"open", fault_kind::open},
    {"send", fault_kind::send},
    {"listing", fault_kind::listing},
    {"observer", fault_kind::observer},
}};

// "open NAME", "send", "listing": the fault and, for open and send, the port (none: every port).
void read_fault(directive& d, const c74::min::atoms& tokens, const std::string& name) {
    // Needs at least two tokens, which parse_directive makes sure of before it calls. The name
    // passed in is the directive's own, so !fail and !heal share these messages.
    const std::string form = name + " takes open|send [NAME] or listing|observer";
    const auto what = runtime::atom_text(tokens[1]);
    for (const auto& [text, kind] : faults)
        if (text == what) d.fault = kind;
    if (!d.fault) throw directive_error{form + ", not '" + what + "'"};
    const bool per_port = *d.fault == fault_kind::open || *d.fault == fault_kind::send;
    // The directive itself counts as a token: open and send allow three (!fail open NAME), listing
    // and observer two. An unquoted name with one space makes four and is refused rather than cut
    // short.
    if (tokens.size() > (per_port ? 3u : 2u))
        throw directive_error{form + (per_port ? " (quote a name with spaces)" : ": no port name")};
    if (tokens.size() == 3) d.port = runtime::atom_text(tokens[2]);
}

} // namespace

std::uint8_t parse_byte(std::string_view token) {
    // Hex needs more than two characters, so a bare 0x is read as decimal, stops at the x and is
    // refused below.
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    const auto digits = hex ? token.substr(2) : token;
    unsigned value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // from_chars stops at the first character that does not fit, so the end must be reached: 12a
    // is refused although 12 was read. A minus sign is not accepted for an unsigned value, and
    // 0x1FF gives 511, above the limit.
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value > 255)
        throw bad_byte(token);
    return static_cast<std::uint8_t>(value);
}

std::vector<std::uint8_t> parse_bytes(const c74::min::atoms& tokens, std::string_view line) {
    // The bytes are the last words of the line as written ("06" stays two digits); a quote among
    // them means a quoted symbol, never a byte.
    const std::size_t count = tokens.size() - 2;
    // For !send "Pellan 2" 0x90 60 100 there are five tokens, so count is 3. The text splits into
    // six words, and the last three are the bytes however many words the name took up.
    const auto all = words(line);
    const auto written = std::span{all}.last(std::min(count, all.size()));
    for (std::size_t i = 0; i < count; ++i)
        if (written.size() != count || written[i].find('"') != std::string_view::npos)
            throw bad_byte(runtime::atom_text(tokens[2 + i]));

    std::vector<std::uint8_t> bytes;
    // Decided once for the whole line: "90 3C 64" has a letter and gives 144 60 100, while "90 60
    // 64" has none and stays 90 60 64.
    const bool hex = printed_form(written);
    for (const auto word : written) {
        if (!hex) {
            bytes.push_back(parse_byte(word));
            continue;
        }
        unsigned value = 0;
        // The result needs no check, since printed_form has found exactly two hex digits in each
        // word and 0xFF is the most they can give.
        std::from_chars(word.data(), word.data() + word.size(), value, 16);
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

directive parse_directive(std::string_view line) {
    c74::min::atoms tokens;
    try {
        tokens = runtime::parse_atoms(line);
    } catch (const runtime::parse_error& e) {
        throw directive_error{e.what()};
    }
    // A line without atoms gives an empty head, so the test below refuses it along with a lone
    // '!'. Past that test there is at least one token, and the subtraction for args cannot wrap.
    const auto head = tokens.empty() ? std::string{} : runtime::atom_text(tokens.front());
    if (head.size() < 2 || head.front() != '!')
        throw directive_error{"a directive is ! and a name, e.g. !wait 100"};

    directive d;
    d.kind = kind_named(std::string_view{head}.substr(1));
    const auto name = directive_name(d.kind);
    const std::size_t args = tokens.size() - 1;
    const auto expect = [&](std::size_t count, const char* form) {
        if (args != count) throw directive_error{name + " takes " + form};
    };

    switch (d.kind) {
    case directive_kind::wait:
        expect(1, "one time in ms, e.g. !wait 500");
        // The symbol test comes first, so the comparison sees only numbers. A wait of 0 is
        // accepted.
        if (runtime::is_symbol(tokens[1]) || double(tokens[1]) < 0)
            throw directive_error{name + " takes a time in ms of 0 or more, not '" +
                                  runtime::atom_text(tokens[1]) + "'"};
        d.ms = tokens[1];
        break;
    case directive_kind::plug:
    case directive_kind::unplug:
    case directive_kind::silence:
    case directive_kind::revive:
    case directive_kind::reboot:
        expect(1, "one port name (quote a name with spaces)");
        d.port = runtime::atom_text(tokens[1]);
        break;
    case directive_kind::send:
        // Besides the message, this guarantees the two leading tokens that parse_bytes subtracts
        // from the count.
        if (args < 2) throw directive_error{name + " takes a port name and at least one byte"};
        d.port = runtime::atom_text(tokens[1]);
        d.bytes = parse_bytes(tokens, line);
        break;
    case directive_kind::fail:
        if (args == 0) throw directive_error{name + " takes open|send [NAME] or listing|observer"};
        read_fault(d, tokens, name);
        break;
    case directive_kind::heal:
        // Without arguments fault stays unset, which apply takes as a request to lift all of them.
        if (args > 0) read_fault(d, tokens, name); // alone: every fault
        break;
    case directive_kind::show:
    case directive_kind::quit:
        expect(0, "no arguments");
        break;
    }
    return d;
}

// The reverse of kind_named. A kind that is not in the table gives a bare "!" instead of an error,
// as this is used while messages are being built.
std::string directive_name(directive_kind kind) {
    for (const auto& [text, k] : names)
        if (k == kind) return "!" + std::string{text};
    return "!";
}

// Written as exceptions, so a new kind counts as needing the simulator until it is named here.
bool needs_simulator(directive_kind kind) {
    return kind != directive_kind::wait && kind != directive_kind::quit;
}

std::string fault_text(fault_kind fault, std::string_view port) {
    const std::string quoted = "\"" + std::string{port} + "\"";
    switch (fault) {
    case fault_kind::open:
        return "cannot open " + quoted + " (injected fault)";
    case fault_kind::send:
        return "cannot send to " + quoted + " (injected fault)";
    case fault_kind::listing:
        return "cannot list the ports (injected fault)";
    case fault_kind::observer:
        return "cannot make a port observer (injected fault)";
    }
    return {};
}

namespace {

void set_fault(sim::system& rig, fault_kind fault, const std::string& port, bool on) {
    // Injecting and lifting go through the same rig calls and differ only in the text: the fault's
    // message when on, an empty one when off.
    const auto text = [&](const std::string& name) { return on ? fault_text(fault, name) : std::string{}; };
    switch (fault) {
    case fault_kind::open:
    case fault_kind::send: {
        // Every port when none is named; a name shared by several entries covers each of them.
        const auto ports = port.empty() ? rig.port_names() : std::vector<std::string>{port};
        // The list of ports was taken just before, when the directive is applied. Each port gets a
        // text with its own name in it, even when none was named.
        for (const auto& p : ports)
            fault == fault_kind::open ? rig.fail_open(p, text(p)) : rig.fail_send(p, text(p));
        break;
    }
    case fault_kind::listing:
        rig.fail_listing(text(""));
        break;
    case fault_kind::observer:
        rig.fail_observer(text(""));
        break;
    }
}

} // namespace

// Expects a directive as parse_directive makes it: fail dereferences fault without a test, so a
// directive built by hand has to set it.
std::string apply(const directive& d, sim::system& rig) {
    switch (d.kind) {
    case directive_kind::plug:
        rig.plug(d.port);
        break;
    case directive_kind::unplug:
        rig.unplug(d.port);
        break;
    case directive_kind::silence:
        rig.silence(d.port);
        break;
    case directive_kind::revive:
        rig.revive(d.port);
        break;
    case directive_kind::reboot:
        rig.reboot(d.port);
        break;
    case directive_kind::send:
        rig.send_from_port(d.port, d.bytes);
        break;
    case directive_kind::fail:
        set_fault(rig, *d.fault, d.port, true);
        break;
    case directive_kind::heal:
        if (d.fault) {
            set_fault(rig, *d.fault, d.port, false);
        } else {
            // An empty port makes set_fault go through every port for open and send; listing and
            // observer ignore it.
            for (const auto& [text, fault] : faults)
                set_fault(rig, fault, "", false);
        }
        break;
    case directive_kind::show:
        return rig.draw_displays();
    // These two have no effect on the rig, so passing them here is harmless and gives an empty
    // text.
    case directive_kind::wait:
    case directive_kind::quit:
        break;
    }
    return {};
}

} // namespace norva_host
