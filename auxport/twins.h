#pragma once
// The aux port's own port entries among others of the same name. Two identical devices list under
// one name; the entry the port was opened on is told apart by its whole description, and its
// twins are remembered as they were last listed, so that a removal can be put down to the entry
// that went and a reopen never lands on the twin that stayed.
#include <algorithm>
#include <vector>

namespace auxport {

template <class Port>
bool is_listed(const std::vector<Port>& listed, const Port& port) {
    return std::find(listed.begin(), listed.end(), port) != listed.end();
}

// The other entries listed under the name of `own`.
template <class Port>
std::vector<Port> twins_of(const std::vector<Port>& listed, const Port& own) {
    std::vector<Port> twins;
    for (const auto& p : listed)
        if (p.port_name == own.port_name && !(p == own)) twins.push_back(p);
    return twins;
}

// Every one of them listed as it was.
template <class Port>
bool all_listed(const std::vector<Port>& listed, const std::vector<Port>& ports) {
    return std::all_of(ports.begin(), ports.end(), [&](const Port& p) { return is_listed(listed, p); });
}

// The twins remembered that are still listed as they were.
template <class Port>
std::vector<Port> still_listed(const std::vector<Port>& listed, const std::vector<Port>& twins) {
    std::vector<Port> stayed;
    for (const auto& t : twins)
        if (is_listed(listed, t)) stayed.push_back(t);
    return stayed;
}

// Where a port that went has come back: the first entry of its name that is not a twin that stayed.
template <class Port>
const Port* returned_entry(const std::vector<Port>& listed, const Port& gone,
                           const std::vector<Port>& stayed) {
    const auto found = std::find_if(listed.begin(), listed.end(), [&](const Port& p) {
        return p.port_name == gone.port_name && !is_listed(stayed, p);
    });
    return found == listed.end() ? nullptr : &*found;
}

} // namespace auxport
