#pragma once
// Which MIDI ports belong to the maker's hardware, judged only by the texts the MIDI layer gives
// for each port. Pure: the tests take the names, so they work without an object or a port list.
#include "midi/ports.h"

#include <string_view>

namespace connection {

// The four texts of a port that the tests read; any of them may be empty.
struct port_names {
    std::string_view port_name;
    std::string_view model; // the MIDI layer's device name
    std::string_view display;
    std::string_view manufacturer;
};

port_names names_of(const midi::port_information& port);

// The name names one of the maker's devices: Pellan controllers, Floor Norva (" fn"), zumi, varnel.
bool is_pellan(std::string_view name);

// A factory-named port of an iConnectivity host interface (PlayAUDIO12, PA-12, iConnect…, HST…, RPT…).
bool is_probe_candidate(std::string_view name);

// With probing on, the port name, model or display name is a factory host-port name.
bool port_is_candidate(bool probe_ports, const port_names& port);

// A device of the maker attached straight to the computer; a host port never is.
bool port_is_direct_pellan(const port_names& port);

bool port_is_candidate(bool probe_ports, const midi::port_information& port);
bool port_is_direct_pellan(const midi::port_information& port);

} // namespace connection
