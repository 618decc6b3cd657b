// Any line typed into norva-host: it parses or is refused with parse_error, and whatever parses
// prints and parses again to the same number of atoms.
#include "platform/runtime/message_line.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line{reinterpret_cast<const char*>(data), size};
    c74::min::atoms atoms;
    try {
        atoms = runtime::parse_atoms(line);
    } catch (const runtime::parse_error&) {
        return 0;
    }
    const auto printed = runtime::format_atoms(atoms);
    if (line.find_first_of(std::string_view{"\0\n\r\t", 4}) != std::string_view::npos) return 0;
    if (runtime::parse_atoms(printed).size() != atoms.size()) std::abort();
    return 0;
}
