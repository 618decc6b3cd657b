// Title to wire with an idle queue: from `cur` on the main thread to the frame's send on the
// scheduler thread, against a bare runtime event (scheduled from the main thread, run on the
// scheduler thread). Pacing is set to 0 so that every title finds the queue idle.
#include "bench/stage/real_rig.h"
#include "bench/table.h"

#include <atomic>
#include <thread>

namespace stage {
namespace {

constexpr int samples = 2000;
const char* const one_display =
    R"({"ports":[{"name":"Floor Norva","model":"Floor Norva","device":{"kind":"display"}}]})";

std::vector<double> bare_event_latencies(runtime::runtime& rt) {
    std::vector<double> latencies;
    for (int i = 0; i < samples; ++i) {
        std::atomic<bool> ran{false};
        clock::time_point ran_at;
        const auto start = clock::now();
        rt.at(0, [&] {
            ran_at = clock::now();
            ran.store(true);
        });
        while (!ran.load())
            std::this_thread::yield();
        latencies.push_back(ms_since(start, ran_at));
    }
    return latencies;
}

} // namespace

void title_to_wire() {
    real_rig rig{one_display, "@poll 0 @pace 0 @pace_byte 0"};
    rig.send("bang");
    rig.rt.advance(2500); // identified, both connect bursts sent
    rig.take_sent();

    std::vector<double> latencies;
    for (int i = 0; i < samples; ++i) {
        const auto start = clock::now();
        rig.send("cur", {c74::min::atom{"Song " + std::to_string(i)}});
        while (rig.sent_count() == 0)
            std::this_thread::yield();
        latencies.push_back(ms_since(start, rig.take_sent().front().at));
    }
    const auto bare = bare_event_latencies(rig.rt);

    print_percentile_rows("title to wire, idle queue", latencies, "bare runtime event", bare);
}

} // namespace stage
