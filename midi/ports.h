#pragma once
// Port descriptions as the MIDI layer lists them. The four names are all the object ever reads;
// the handle is the backend's own and means nothing outside it.
#include <cstdint>
#include <string>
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

} // namespace midi
