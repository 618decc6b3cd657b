// Received MIDI from P library threads to the outlet, on the real clock: producers call the
// object's input callback as the MIDI layer would, the main thread runs the drains and the outlet
// sends. The baseline is the bare hand-over the object used to be built on: each message copied to
// a vector<int> and appended under one mutex, swapped out by a consumer that only reads it.
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern "C" void ext_main(void* r);

namespace {

constexpr int messages_per_run = 400000;
constexpr int inputs = 8;

const unsigned char note_on_bytes[] = {0x90, 0x3C, 0x64};
const midi::message note_on{note_on_bytes};

std::string controllers_rig() {
    std::string rig = R"({"ports":[)";
    for (int i = 0; i < inputs; ++i)
        rig += std::string{i ? "," : ""} + R"({"name":"Pellan )" + std::to_string(i + 1) +
               R"(","device":{"kind":"controller"}})";
    return rig + "]}";
}

void bare_mutex_and_vector(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<std::vector<int>> inbox;
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([&, p] {
                for (int k = p; k < messages_per_run; k += producers) {
                    std::vector<int> bytes(note_on.bytes.begin(), note_on.bytes.end());
                    std::lock_guard lock{mutex};
                    inbox.push_back(std::move(bytes));
                }
            });
        long seen = 0, sum = 0;
        while (seen < messages_per_run) {
            std::vector<std::vector<int>> taken;
            {
                std::lock_guard lock{mutex};
                taken.swap(inbox);
            }
            if (taken.empty()) std::this_thread::yield();
            for (const auto& m : taken)
                sum += m.front();
            seen += static_cast<long>(taken.size());
        }
        benchmark::DoNotOptimize(sum);
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * messages_per_run);
}
BENCHMARK(bare_mutex_and_vector)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

void inbound_to_outlet(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    runtime::runtime rt{runtime::clock_mode::real};
    int delivered = 0; // the outlet runs on the main thread, which is this one
    rt.on_outlet([&](const c74::min::object_base&, std::size_t n, const c74::min::atoms&) {
        if (n == 2) ++delivered;
    });
    auto sim = std::make_shared<sim::system>(sim::parse_rig(controllers_rig()));
    midi::set_system(sim);
    ext_main(nullptr);
    auto box = rt.create_box("korvane.norva @poll 0");
    box->send("bang");
    rt.advance(20);
    auto& o = static_cast<norva&>(box->object());
    std::uint32_t generation;
    {
        const auto lock = o.m_work.hold();
        generation = o.m_generation;
    }

    for (auto _ : state) {
        delivered = 0;
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([&, p] {
                for (int k = p; k < messages_per_run; k += producers)
                    o.handle_incoming(k % inputs, note_on, generation);
            });
        while (delivered < messages_per_run)
            rt.advance(1);
        for (auto& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * messages_per_run);
    box.reset();
    midi::set_system(nullptr);
}
BENCHMARK(inbound_to_outlet)->Arg(1)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
