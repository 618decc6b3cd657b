// Pacing error on the real clock: 1,200 messages queued at once to one display with a 2 ms gap
// each; the error is each actual gap less the 2 ms asked for. The baseline is a kit timer that
// re-arms itself for 2 ms from its own tick, doing nothing else.
#include "bench/stage/real_rig.h"
#include "bench/table.h"

#include <atomic>
#include <thread>

namespace stage {
namespace {

using namespace c74::min;

constexpr std::size_t message_count = 1200;
constexpr double gap_ms = 2;

class empty_timer : public object<empty_timer> {
public:
    MIN_DESCRIPTION{"A timer that re-arms itself and does nothing."};
    MIN_TAGS{"bench"};
    MIN_AUTHOR{"Korvane"};
    MIN_RELATED{""};

    std::vector<clock::time_point> ticks;
    std::atomic<bool> done{false};
    // clang-format off
    timer<> tick{this, MIN_FUNCTION {
        ticks.push_back(clock::now());
        if (ticks.size() < message_count) tick.delay(gap_ms); else done = true;
        return {};
    }};
// clang-format on

explicit empty_timer(const atoms& = {}) {}
}; // namespace stage

std::vector<double> errors_of(const std::vector<clock::time_point>& times) {
    std::vector<double> errors;
    for (std::size_t i = 1; i < times.size(); ++i)
        errors.push_back(ms_since(times[i - 1], times[i]) - gap_ms);
    return errors;
}

} // namespace

void pacing_error() {
    std::vector<double> ours;
    {
        real_rig rig{R"({"ports":[{"name":"Floor Norva","model":"Floor Norva"}]})",
                     "@poll 0 @pace 2 @pace_byte 0"};
        rig.send("bang");
        rig.rt.advance(100);
        rig.take_sent();
        {
            // All queued before the first goes out: the send timer waits for the object's lock.
            const auto lock = rig.obj().m_work.hold();
            for (std::size_t i = 0; i < message_count; ++i)
                rig.send("sysex", {1, 2, static_cast<int>(i % 128)});
        }
        while (rig.sent_count() < message_count)
            rig.rt.advance(10);
        std::vector<clock::time_point> times;
        for (const auto& m : rig.take_sent())
            times.push_back(m.at);
        ours = errors_of(times);
    }

    std::vector<double> bare;
    {
        runtime::runtime rt{runtime::clock_mode::real};
        wrap_as_max_external<empty_timer>("empty_timer", "empty_timer.cpp", nullptr);
        auto box = rt.create_box("empty_timer");
        auto& t = static_cast<empty_timer&>(box->object());
        t.tick.delay(0);
        while (!t.done)
            rt.advance(10);
        bare = errors_of(t.ticks);
    }

    print_percentile_rows("pacing error over 1,200 queued messages", ours, "kit empty timer", bare);
}

} // namespace stage
