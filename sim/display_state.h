#pragma once
// What an emulated display shows and how many frames its render model dropped.
#include <string>

namespace sim {

struct display_state {
    std::string code;     // KF, KZ, KV
    std::string firmware; // as the rig gives it
    bool v2 = false;      // understands V2 frames
    bool fast_rx = false; // has the fixed receive path
    std::string prev_title, cur_title, next_title;
    std::string loop, tempo;
    std::string host_version;
    bool connected = false; // showed CONNECTED
    bool res = false;       // long-stop resume indicator
    int flashes = 0;
    bool playing = false;
    int frames = 0;  // frames decoded
    int dropped = 0; // frames lost while rendering on the old receive path
    bool silent = false;
};

} // namespace sim
