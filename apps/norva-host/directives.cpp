#include "apps/norva-host/directives.h"

#include "platform/runtime/message_line.h"
#include "sim/sim_system.h"

#include <array>
#include <charconv>
#include <utility>

namespace norva_host {
namespace {

constexpr std::array<std::pair<std::string_view, directive_kind>, 9> names{{
    {"wait", directive_kind::wait},
    {"plug", directive_kind::plug},
    {"unplug", directive_kind::unplug},
    {"silence", directive_kind::silence},
    {"revive", directive_kind::revive},
    {"reboot", directive_kind::reboot},
    {"send", directive_kind::send},
    {"show", directive_kind::show},
    {"quit", directive_kind::quit},
}};

directive_kind kind_named(std::string_view name) {
    for (const auto& [text, kind] : names)
        if (text == name) return kind;
    throw directive_error{"unknown directive !" + std::string{name} +
                          " (known: !wait !plug !unplug !silence !revive !reboot !send !show !quit)"};
}

directive_error bad_byte(std::string_view token) {
    return directive_error{"bad byte '" + std::string{token} + "' (0-255 in decimal or 0x00-0xFF)"};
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
    case directive_kind::show:
        return rig.draw_displays();
    case directive_kind::wait:
    case directive_kind::quit:
        break;
    }
    return {};
}

} // namespace norva_host
