// Pacing accuracy on the real clock: how long a kit timer really takes to deliver a 2 ms delay,
// against sleeping 2 ms on the same thread.
#include "platform/runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace c74::min;

class pacer : public object<pacer> {
public:
    MIN_DESCRIPTION{"Fires its timer once per request."};
    MIN_TAGS{"bench"};
    MIN_AUTHOR{"Korvane"};
    MIN_RELATED{""};

    std::atomic<int> ticks{0};
    // clang-format off
    timer<> tick{this, MIN_FUNCTION { ++ticks; return {}; }};
// clang-format on

explicit pacer(const atoms& = {}) {}
}
;

void sleep_2ms(benchmark::State& state) {
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds{2});
}
BENCHMARK(sleep_2ms)->UseRealTime();

void timer_delay_2ms(benchmark::State& state) {
    runtime::runtime rt{runtime::clock_mode::real};
    wrap_as_max_external<pacer>("pacer", "pacer.cpp", nullptr);
    auto box = rt.create_box("pacer");
    auto& p = static_cast<pacer&>(box->object());
    for (auto _ : state) {
        const int before = p.ticks;
        p.tick.delay(2);
        while (p.ticks == before)
            std::this_thread::yield();
    }
}
BENCHMARK(timer_delay_2ms)->UseRealTime();

} // namespace
