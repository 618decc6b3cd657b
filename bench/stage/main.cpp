// norva_stage_bench [row…]: the real-clock and rig-load rows of the benchmark table (all by
// default): title to wire, pacing error, setlist burst, hand-over latency, idle CPU, heartbeat load.
#include "bench/stage/stage.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main(int argc, char** argv) {
    const std::map<std::string, void (*)()> rows{
        {"title_to_wire", stage::title_to_wire},       {"pacing_error", stage::pacing_error},
        {"setlist_burst", stage::setlist_burst},       {"idle_cpu", stage::idle_cpu},
        {"handover_latency", stage::handover_latency}, {"heartbeat_load", stage::heartbeat_load}};
    const char* const order[] = {"title_to_wire",    "pacing_error", "setlist_burst",
                                 "handover_latency", "idle_cpu",     "heartbeat_load"};
    if (argc == 1) {
        for (const char* name : order)
            rows.at(name)();
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const auto row = rows.find(argv[i]);
        if (row == rows.end()) {
            std::fprintf(stderr, "norva_stage_bench: no row %s\n", argv[i]);
            return 2;
        }
        row->second();
    }
    return 0;
}
