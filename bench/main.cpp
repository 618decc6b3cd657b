#include "bench/ratio_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::ratio_reporter reporter{{
        {"frame: V2 (12 text bytes)", "v2_frame", "legacy_frame"},
        {"frame: for a legacy display (update notice)", "frame_for_a_legacy_display", "legacy_frame"},
        {"inbound to outlet, 1 producer", "inbound_to_outlet/1/real_time",
         "bare_mutex_and_vector/1/real_time", true},
        {"inbound to outlet, 4 producers", "inbound_to_outlet/4/real_time",
         "bare_mutex_and_vector/4/real_time", true},
        {"inbound to outlet, 8 producers", "inbound_to_outlet/8/real_time",
         "bare_mutex_and_vector/8/real_time", true},
        {"growth: queue_to, 10,000 waiting", "queue_to_with_n_waiting/10000", "queue_to_with_n_waiting/1000"},
        {"growth: queue_to, 100,000 waiting", "queue_to_with_n_waiting/100000",
         "queue_to_with_n_waiting/1000"},
        {"growth: cur to 16 displays", "cur_to_d_displays/16", "cur_to_d_displays/4"},
        {"growth: cur to 64 displays", "cur_to_d_displays/64", "cur_to_d_displays/4"},
        {"growth: cur to 256 displays", "cur_to_d_displays/256", "cur_to_d_displays/4"},
        {"growth: heartbeat period, 16 displays", "heartbeat_period_with_p_displays/16",
         "heartbeat_period_with_p_displays/4"},
        {"growth: heartbeat period, 64 displays", "heartbeat_period_with_p_displays/64",
         "heartbeat_period_with_p_displays/4"},
    }};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
