#pragma once
// Which listed port an aux_open name picks: the exact name first, so that "Port" chooses the port
// named Port even when "Synth Port" comes earlier; otherwise the first name containing it.
// Case counts in both tests.
#include <string_view>
#include <vector>

namespace auxport {

// The chosen port, or null when no port name equals or contains the text.
template <class Port>
const Port* choose_port(const std::vector<Port>& ports, std::string_view text) {
    for (const auto& port : ports)
        if (port.port_name == text) return &port;
    for (const auto& port : ports)
        if (std::string_view{port.port_name}.find(text) != std::string_view::npos) return &port;
    return nullptr;
}

} // namespace auxport
