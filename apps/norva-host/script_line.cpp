/*
 * Sorts a script line into nothing, a directive or a message for the box, and reports failures of
 * either parser as line_error.
 */
#include "apps/norva-host/script_line.h"

#include "platform/runtime/message_line.h"

namespace norva_host {

script_line parse_line(std::string_view line) {
    const auto start = line.find_first_not_of(" \t\r\n");
    // Leading blanks are dropped before the first character decides, so an indented # or ! works
    // too.
    if (start == std::string_view::npos || line[start] == '#') return nothing{};
    line.remove_prefix(start);

    if (line.front() == '!') {
        try {
            return parse_directive(line);
        } catch (const directive_error& e) {
            throw line_error{e.what()};
        }
    }

    c74::min::atoms atoms;
    try {
        atoms = runtime::parse_atoms(line);
    } catch (const runtime::parse_error& e) {
        throw line_error{e.what()};
    }
    if (!runtime::is_symbol(atoms.front()))
        throw line_error{"a message starts with a selector (a word), not the number " +
                         runtime::atom_text(atoms.front())};
    // "poll 500" gives the selector poll and the one argument 500; a selector alone gives empty
    // args.
    message m{c74::min::symbol{atoms.front()}, {atoms.begin() + 1, atoms.end()}};
    return m;
}

} // namespace norva_host
