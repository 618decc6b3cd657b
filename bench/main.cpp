/*
 * Runs the benchmarks linked into the program and sets chosen results against a baseline from the
 * same run. The pairs are matched by name alone, while the reporter gathers figures as the runs
 * finish and prints the table after the last one.
 */
#include "bench/ratio_reporter.h"

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, so a filter or a repetition count is in force
    // before anything runs.
    benchmark::Initialize(&argc, argv);
    // Names must match the registered ones with their suffixes: Arg(1) with UseRealTime gives
    // "/1/real_time". A pair with either name missing from the results loses its row without a
    // message. In the growth rows linear work shows the ratio of sizes, 64 / 4 = 16; a trailing
    // true compares rates, so there above 1 is faster.
    bench::ratio_reporter reporter{{
        {"frame: V2 (12 text bytes)", "v2_frame", "legacy_frame", "plain legacy frame"},
        {"frame: for a legacy display (update notice)", "frame_for_a_legacy_display", "legacy_frame",
         "plain legacy frame"},
        {"inbound to outlet, 1 producer", "inbound_to_outlet/1/real_time",
         "bare_mutex_and_vector/1/real_time", "bare mutex-and-vector hand-over, 1 producer", true},
        {"inbound to outlet, 2 producers", "inbound_to_outlet/2/real_time",
         "bare_mutex_and_vector/2/real_time", "bare mutex-and-vector hand-over, 2 producers", true},
        {"inbound to outlet, 4 producers", "inbound_to_outlet/4/real_time",
         "bare_mutex_and_vector/4/real_time", "bare mutex-and-vector hand-over, 4 producers", true},
        {"inbound to outlet, 8 producers", "inbound_to_outlet/8/real_time",
         "bare_mutex_and_vector/8/real_time", "bare mutex-and-vector hand-over, 8 producers", true},
        {"growth: queue_to a title, 10,000 waiting", "queue_to_with_n_waiting/10000",
         "queue_to_with_n_waiting/1000", "1,000 waiting"},
        {"growth: queue_to a title, 100,000 waiting", "queue_to_with_n_waiting/100000",
         "queue_to_with_n_waiting/1000", "1,000 waiting"},
        {"growth: cur to 16 displays", "cur_to_d_displays/16", "cur_to_d_displays/4", "4 displays"},
        {"growth: cur to 64 displays", "cur_to_d_displays/64", "cur_to_d_displays/4", "4 displays"},
        {"growth: cur to 256 displays", "cur_to_d_displays/256", "cur_to_d_displays/4", "4 displays"},
        {"growth: heartbeat period, 16 hosted displays", "heartbeat_period_with_p_displays/16",
         "heartbeat_period_with_p_displays/4", "4 displays"},
        {"growth: heartbeat period, 64 hosted displays", "heartbeat_period_with_p_displays/64",
         "heartbeat_period_with_p_displays/4", "4 displays"},
        {"growth: sweeping poll tick, 16 ports", "sweeping_poll_tick_with_p_ports/16",
         "sweeping_poll_tick_with_p_ports/4", "4 ports"},
        {"growth: sweeping poll tick, 64 ports", "sweeping_poll_tick_with_p_ports/64",
         "sweeping_poll_tick_with_p_ports/4", "4 ports"},
    }};
    // Finalize, called once the runs are over, prints the rows.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
