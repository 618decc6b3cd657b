#include "bench/ratio_reporter.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::ratio_reporter reporter{{
        {"v2_frame", "legacy_frame"},
        {"frame_for_a_legacy_display", "legacy_frame"},
        {"legacy_frame_of_non_ascii_text", "legacy_frame"},
        {"hand_over_and_drain", "copy_under_a_mutex"},
        {"timer_delay_2ms/real_time", "sleep_2ms/real_time"},
    }};
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
