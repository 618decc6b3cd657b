#pragma once
// Port descriptions as the MIDI layer lists them. The four names are all the object ever reads;
// the handle is the backend's own and means nothing outside it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace midi {

struct port_information {
    std::string port_name;   // the port's own name
    std::string device_name; // the model name
    std::string display_name;
    std::string manufacturer;
    std::string api;          // which backend listed it
    std::uint64_t handle = 0; // opaque, read only by that backend

    bool operator==(const port_information&) const = default;
};

struct input_port : port_information {};
struct output_port : port_information {};

// The first port listed under exactly that name, or null.
template <class Port>
const Port* find_named(const std::vector<Port>& ports, std::string_view name) {
    const auto found =
        std::find_if(ports.begin(), ports.end(), [&](const Port& p) { return p.port_name == name; });
    return found == ports.end() ? nullptr : &*found;
}

} // namespace midi
