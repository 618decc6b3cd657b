#pragma once
// A rig: the ports of a simulated MIDI system and the device behind each, read from JSON.
//
// { "exclusive": false,
//   "ports": [
//   { "name": "Floor Norva", "model": "Floor Norva", "manufacturer": "Korvane", "display": "",
//     "direction": "both", "hardware": true, "plugged": true,
//     "device": { "kind": "display", "code": "KF", "firmware": "2.0.1", "build": 7,
//                 "device_id": 16, "cjk_tier": 1 } } ] }
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct rig_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct device_setup {
    std::string kind;               // "display" or "controller"
    std::string code = "KF";        // displays: KF, KZ or KV
    std::string firmware = "2.0.1"; // major.minor.patch
    int build = 7;
    int device_id = 16;
    int cjk_tier = 1;
    double reply_ms = 2; // how long the device takes to answer an Identity Request
};

enum class direction { both, in, out };

struct port_setup {
    std::string name;
    std::string model;
    std::string manufacturer;
    std::string display;
    direction dir = direction::both;
    bool hardware = true; // listed by a default observer
    bool plugged = true;  // false: absent until plugged
    std::optional<device_setup> device;
};

struct rig {
    std::vector<port_setup> ports;
    // Each side of a port opens once at a time, as on Windows: a second open, by another program
    // or another box, is refused as busy.
    bool exclusive = false;
};

// Throws rig_error with a message that names the problem (and the port).
rig parse_rig(std::string_view json);
rig load_rig(const std::string& path);

// A V2 display attached directly, a legacy display behind a factory-named host port, a zumi, a
// Pellan controller and an unrelated port.
rig default_rig();

} // namespace sim
