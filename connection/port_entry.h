#pragma once
// Which listed port is the entry a device was to open. Two identical devices list under one name,
// so a name alone may point at the twin: the entry described exactly as before comes first; when
// it is not listed so (replugged, listed afresh) or taken, the first of that name that nothing
// holds. An entry that is held is never chosen.
#include "midi/ports.h"

#include <algorithm>
#include <vector>

namespace connection {

template <class Port>
const Port* find_entry(const std::vector<Port>& listed, const Port& wanted, const std::vector<Port>& held) {
    const auto free = [&](const Port& p) { return std::find(held.begin(), held.end(), p) == held.end(); };
    const auto same = std::find(listed.begin(), listed.end(), wanted);
    if (same != listed.end() && free(*same)) return &*same;
    const auto named = std::find_if(listed.begin(), listed.end(), [&](const Port& p) {
        return p.port_name == wanted.port_name && free(p);
    });
    return named == listed.end() ? nullptr : &*named;
}

} // namespace connection
