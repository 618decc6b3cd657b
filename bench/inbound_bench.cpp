// The hand-over of received MIDI: handle_incoming on the library side and one drain, against the
// least such a hand-over can cost (a copy appended under a mutex).
#include "tests/support/fixture.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

const char* const one_display = R"({"ports":[{"name":"Pellan","device":{"kind":"controller"}}]})";
constexpr int batch = 64;

midi::message note_on() {
    return midi::message{{0x90, 0x3C, 0x64}, 0};
}

void copy_under_a_mutex(benchmark::State& state) {
    std::mutex mutex;
    std::vector<std::vector<int>> inbox;
    const auto message = note_on();
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) {
            std::vector<int> bytes(message.bytes.begin(), message.bytes.end());
            std::lock_guard lock{mutex};
            inbox.push_back(std::move(bytes));
        }
        std::vector<std::vector<int>> taken;
        {
            std::lock_guard lock{mutex};
            taken.swap(inbox);
        }
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(copy_under_a_mutex);

void hand_over_and_drain(benchmark::State& state) {
    support::rig_fixture f{one_display};
    f.send("bang");
    f.advance(10);
    f.clear();
    auto& n = f.obj();
    const auto message = note_on();
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            n.handle_incoming(0, message, n.m_generation);
        f.advance(0); // the drain: each message out of the third outlet
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(hand_over_and_drain);

} // namespace
