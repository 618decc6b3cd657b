#include "apps/norva-host/directives.h"

#include "platform/runtime/message_line.h"
#include "sim/sim_system.h"

#include <array>
#include <charconv>
#include <utility>

namespace norva_host {
namespace {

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

directive_kind kind_named(std::string_view name) {
    for (const auto& [text, kind] : names)
        if (text == name) return kind;
    throw directive_error{
        "unknown directive !" + std::string{name} +
        " (known: !wait !plug !unplug !silence !revive !reboot !send !fail !heal !show !quit)"};
}

directive_error bad_byte(std::string_view token) {
    return directive_error{"bad byte '" + std::string{token} + "' (0-255 in decimal or 0x00-0xFF)"};
}

constexpr std::array<std::pair<std::string_view, fault_kind>, 4> faults{{
    {"open", fault_kind::open},
    {"send", fault_kind::send},
    {"listing", fault_kind::listing},
    {"observer", fault_kind::observer},
}};

// "open NAME", "send", "listing": the fault and, for open and send, the port (none: every port).
void read_fault(directive& d, const c74::min::atoms& tokens, const std::string& name) {
    const std::string form = name + " takes open|send [NAME] or listing|observer";
    const auto what = runtime::atom_text(tokens[1]);
    for (const auto& [text, kind] : faults)
        if (text == what) d.fault = kind;
    if (!d.fault) throw directive_error{form + ", not '" + what + "'"};
    const bool per_port = *d.fault == fault_kind::open || *d.fault == fault_kind::send;
    if (tokens.size() > (per_port ? 3u : 2u))
        throw directive_error{form + (per_port ? " (quote a name with spaces)" : ": no port name")};
    if (tokens.size() == 3) d.port = runtime::atom_text(tokens[2]);
}

} // namespace

std::uint8_t parse_byte(std::string_view token) {
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    const auto digits = hex ? token.substr(2) : token;
    unsigned value = 0;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value > 255)
        throw bad_byte(token);
    return static_cast<std::uint8_t>(value);
}

directive parse_directive(std::string_view line) {
    c74::min::atoms tokens;
    try {
        tokens = runtime::parse_atoms(line);
    } catch (const runtime::parse_error& e) {
        throw directive_error{e.what()};
    }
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
        if (args < 2) throw directive_error{name + " takes a port name and at least one byte"};
        d.port = runtime::atom_text(tokens[1]);
        for (std::size_t i = 2; i < tokens.size(); ++i) {
            const auto text = runtime::atom_text(tokens[i]);
            if (tokens[i].type() == c74::min::message_type::float_argument) throw bad_byte(text);
            d.bytes.push_back(parse_byte(text));
        }
        break;
    case directive_kind::fail:
        if (args == 0) throw directive_error{name + " takes open|send [NAME] or listing|observer"};
        read_fault(d, tokens, name);
        break;
    case directive_kind::heal:
        if (args > 0) read_fault(d, tokens, name); // alone: every fault
        break;
    case directive_kind::show:
    case directive_kind::quit:
        expect(0, "no arguments");
        break;
    }
    return d;
}

std::string directive_name(directive_kind kind) {
    for (const auto& [text, k] : names)
        if (k == kind) return "!" + std::string{text};
    return "!";
}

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
    const auto text = [&](const std::string& name) { return on ? fault_text(fault, name) : std::string{}; };
    switch (fault) {
    case fault_kind::open:
    case fault_kind::send: {
        // Every port when none is named; a name shared by several entries covers each of them.
        const auto ports = port.empty() ? rig.port_names() : std::vector<std::string>{port};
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
            for (const auto& [text, fault] : faults)
                set_fault(rig, fault, "", false);
        }
        break;
    case directive_kind::show:
        return rig.draw_displays();
    case directive_kind::wait:
    case directive_kind::quit:
        break;
    }
    return {};
}

} // namespace norva_host
