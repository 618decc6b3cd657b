// Received MIDI from P library threads to the outlet, on the real clock: producers call the
// object's input callback as the MIDI layer would, the main thread runs the drains and the outlet
// sends. The baseline is the bare hand-over the object used to be built on: each message copied to
// a vector<int> and appended under one mutex, swapped out by a consumer that only reads it.
// The producers live across iterations, as the MIDI layer's threads do, in both. Both rates
// swing with the machine's load: scripts/bench.sh runs each 10 times, and the table shows the
// median and the range.
#include "platform/runtime/runtime.h"
#include "sim/sim_system.h"
#include "source/projects/korvane.norva/korvane.norva.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <functional>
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

// P threads that each run work(p) once per round, started together.
class producer_pool {
public:
    producer_pool(int count, std::function<void(int)> work)
        : m_work{std::move(work)} {
        for (int p = 0; p < count; ++p)
            m_threads.emplace_back([this, p] {
                for (int round = 1;; ++round) {
                    m_round.wait(round - 1);
                    if (m_round.load() < 0) return;
                    m_work(p);
                    m_running.fetch_sub(1);
                }
            });
    }
    ~producer_pool() {
        m_round.store(-1);
        m_round.notify_all();
        for (auto& t : m_threads)
            t.join();
    }
    void start() {
        m_running.store(static_cast<int>(m_threads.size()));
        m_round.fetch_add(1);
        m_round.notify_all();
    }
    bool running() const { return m_running.load() > 0; }

private:
    std::function<void(int)> m_work;
    std::atomic<int> m_round{0};
    std::atomic<int> m_running{0};
    std::vector<std::thread> m_threads;
};

// Both rows alike: 1, 2, 4 and 8 producers, with the range of the repetitions.
void producer_counts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
    b->ComputeStatistics("min",
                         [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max",
                         [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

void bare_mutex_and_vector(benchmark::State& state) {
    const int producers = static_cast<int>(state.range(0));
    std::mutex mutex;
    std::vector<std::vector<int>> inbox;
    // What the producers only read is copied into them: the consumer's counters share the lines
    // of this frame.
    producer_pool pool{producers, [&mutex, &inbox, producers](int p) {
                           for (int k = p; k < messages_per_run; k += producers) {
                               std::vector<int> bytes(note_on.bytes.begin(), note_on.bytes.end());
                               std::lock_guard lock{mutex};
                               inbox.push_back(std::move(bytes));
                           }
                       }};
    for (auto _ : state) {
        pool.start();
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
        while (pool.running())
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * messages_per_run);
}
BENCHMARK(bare_mutex_and_vector)->Apply(producer_counts);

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

    producer_pool pool{producers, [&o, producers, generation](int p) {
                           for (int k = p; k < messages_per_run; k += producers)
                               o.handle_incoming(k % inputs, note_on, generation);
                       }};
    for (auto _ : state) {
        delivered = 0;
        pool.start();
        while (delivered < messages_per_run)
            rt.advance(1);
        while (pool.running())
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * messages_per_run);
    box.reset();
    midi::set_system(nullptr);
}
BENCHMARK(inbound_to_outlet)->Apply(producer_counts);

} // namespace
