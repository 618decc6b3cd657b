#pragma once
// A rig of displays behind host ports ("PlayAUDIO12 Port N"), as a stage with many of them has.
#include "sim/rig.h"

#include <string>

namespace stage {

inline sim::rig hosted_displays(int displays, const char* firmware) {
    sim::rig rig;
    for (int i = 0; i < displays; ++i) {
        sim::port_setup port;
        port.name = "PlayAUDIO12 Port " + std::to_string(i + 1);
        port.model = "PlayAUDIO12";
        port.device = sim::device_setup{.kind = "display", .firmware = firmware, .device_id = 16 + i % 100};
        rig.ports.push_back(port);
    }
    return rig;
}

} // namespace stage
