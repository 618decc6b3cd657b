// Building display frames: V2 packing and the per-device choice against a plain legacy frame.
#include "display/frames.h"

#include <benchmark/benchmark.h>

namespace {

const std::string ascii_title = "A TWENTY BYTE TITLE!";                           // 20 bytes
const std::string cjk_title = "\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAE\xE5\xA4\x9C"; // 東京の夜, 12 bytes

void legacy_frame(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(display::build_legacy('b', ascii_title));
}
// Registered under the function's name, which the table in bench/main.cpp repeats as a string;
// renaming the function means editing that table.
BENCHMARK(legacy_frame);

// The V2 text is 12 bytes and the baseline's 20, so the ratio compares different lengths as well
// as different packing.
void v2_frame(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(display::build_v2('b', cjk_title));
}
BENCHMARK(v2_frame);

void frame_for_a_legacy_display(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(display::build_for(false, 'b', cjk_title, "2.0.1"));
}
BENCHMARK(frame_for_a_legacy_display);

// The same legacy builder on multi-byte text; bench/main.cpp has no ratio row for it.
void legacy_frame_of_non_ascii_text(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(display::build_legacy('l', cjk_title));
}
BENCHMARK(legacy_frame_of_non_ascii_text);

} // namespace
