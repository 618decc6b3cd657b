// The rig the demo and users without a rig file get.
#include "sim/rig.h"

namespace sim {

// The JSON goes through parse_rig at run time, so the compiler checks none of it. By the rules in
// firmware.cpp, 2.0.1 takes V2 frames on the fast receive path, while 1.9.2 lies below 1.9.3 and
// gets neither; the last two ports describe no display.
rig default_rig() {
    return parse_rig(R"({ "ports": [
  { "name": "Floor Norva", "model": "Floor Norva", "manufacturer": "Korvane",
    "device": { "kind": "display", "code": "KF", "firmware": "2.0.1", "build": 7,
                "device_id": 16, "cjk_tier": 1 } },
  { "name": "PlayAUDIO12 Port 1", "model": "PlayAUDIO12", "manufacturer": "iConnectivity",
    "device": { "kind": "display", "code": "KF", "firmware": "1.9.2", "build": 3,
                "device_id": 17, "cjk_tier": 0 } },
  { "name": "zumi", "model": "zumi", "manufacturer": "Korvane",
    "device": { "kind": "display", "code": "KZ", "firmware": "2.0.1", "build": 2,
                "device_id": 18, "cjk_tier": 0 } },
  { "name": "Pellan 2", "manufacturer": "Korvane", "device": { "kind": "controller" } },
  { "name": "Synth", "model": "Synth" }
] })");
}

} // namespace sim
