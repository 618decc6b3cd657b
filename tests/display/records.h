#pragma once
// Device records built by hand on simulated ports, as auto-connect leaves them after identity:
// lets the display tests choose codes and firmware freely.
#include "tests/support/fixture.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace display_test {

struct record_setup {
    std::string port;
    std::string code = "KF";
    bool is_v2 = true;
    int fw_major = 2;
    int fw_minor = 0;
    int fw_patch = 1;
};

// Appends a record whose output is open on the port; returns its index.
inline int add_record(support::rig_fixture& f, const record_setup& setup) {
    for (const auto& port : midi::observer{}.get_output_ports()) {
        if (port.port_name != setup.port) continue;
        auto out = std::make_unique<midi::midi_out>();
        out->open_port(port, "libremidi output");
        norva::vdev& d = f.add_record();
        d.out = std::move(out);
        d.name = setup.port;
        d.code = setup.code;
        d.is_v2 = setup.is_v2;
        d.fw_major = setup.fw_major;
        d.fw_minor = setup.fw_minor;
        d.fw_patch = setup.fw_patch;
        return static_cast<int>(f.record_count()) - 1;
    }
    throw std::invalid_argument{"no output port " + setup.port};
}

// Ports without a device behind them: the host's sends are all these tests look at.
inline const char* plain_ports = R"({"ports":[{"name":"D0"},{"name":"D1"},{"name":"D2"},{"name":"D3"}]})";

} // namespace display_test
