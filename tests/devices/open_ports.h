#pragma once
// Records opened by hand on simulated port pairs, as auto-connect pairs them: output and input of
// the same name.
#include "tests/devices/replies.h"
#include "tests/support/fixture.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace devices_test {

inline midi::output_port output_named(std::string_view name) {
    for (auto& port : midi::observer{}.get_output_ports())
        if (port.port_name == name) return port;
    throw std::invalid_argument{"no output port " + std::string{name}};
}

inline midi::input_port input_named(std::string_view name) {
    for (auto& port : midi::observer{}.get_input_ports())
        if (port.port_name == name) return port;
    throw std::invalid_argument{"no input port " + std::string{name}};
}

inline int open_pair(support::rig_fixture& f, std::string_view name) {
    return f.obj().open_device(output_named(name), input_named(name));
}

// The port sends the message; the drain runs.
inline void port_sends(support::rig_fixture& f, std::string_view port, const std::vector<int>& message) {
    f.sim().send_from_port(port, to_bytes(message));
    f.advance(0);
}

// A message with bytes of its own, lasting for the call it is passed to, as a library's buffer does.
struct owned_message {
    std::vector<unsigned char> bytes;
    operator midi::message() const { return {bytes}; }
};

inline owned_message midi_message(const std::vector<int>& bytes) {
    return owned_message{{bytes.begin(), bytes.end()}};
}

inline const std::vector<std::uint8_t> identity_request{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

} // namespace devices_test
