#pragma once
// Which listed port an aux_open name picks: the exact name first, so that "Port" chooses the port
// named Port even when "Synth Port" comes earlier; otherwise the first name containing it.
// Case counts in both tests. An empty or blank text is in nearly every name, so it picks by exact
// name only: it must not open whatever port happens to come first.
#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace auxport {

// The chosen port, or null when no port name equals or contains the text.
template <class Port>
const Port* choose_port(const std::vector<Port>& ports, std::string_view text) {
    for (const auto& port : ports)
        if (port.port_name == text) return &port;
    const bool blank = std::all_of(text.begin(), text.end(),
                                   [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (blank) return nullptr;
    for (const auto& port : ports)
        if (std::string_view{port.port_name}.find(text) != std::string_view::npos) return &port;
    return nullptr;
}

} // namespace auxport
