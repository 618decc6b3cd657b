#pragma once
// JACK's port names, as text: "client:port". Nothing here includes libremidi or JACK.
#include <string>
#include <string_view>

namespace midi::libremidi_backend::jack {

// The client part of a full port name, which is the device a user sees in the graph
// ("a2j:Floor Norva [20] (capture): Floor Norva MIDI 1" -> "a2j"). Empty without a colon.
inline std::string client_of(std::string_view port_name) {
    const auto colon = port_name.find(':');
    if (colon == std::string_view::npos) return {};
    return std::string{port_name.substr(0, colon)};
}

// Whether a full port name belongs to the client of that name.
inline bool belongs_to(std::string_view port_name, std::string_view client_name) {
    return !client_name.empty() && port_name.size() > client_name.size() &&
           port_name.starts_with(client_name) && port_name[client_name.size()] == ':';
}

// A local port name no port of the client uses yet: the name, else "name 2", "name 3", ...
template <class IsTaken>
std::string first_free_name(std::string_view wanted, const IsTaken& is_taken) {
    std::string name{wanted};
    for (int n = 2; is_taken(name); ++n)
        name = std::string{wanted} + " " + std::to_string(n);
    return name;
}

} // namespace midi::libremidi_backend::jack
