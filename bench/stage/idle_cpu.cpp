// Idle CPU on the real clock: the default rig connected at the default polling, nothing else
// happening, against a box whose timer ticks as often and does nothing. Process CPU time over
// the same wall time, as a share of one core.
#include "bench/stage/real_rig.h"
#include "bench/table.h"

#include <sys/resource.h>

namespace stage {
namespace {

using namespace c74::min;

constexpr double window_ms = 6000;

double process_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Share of a core, in percent, while rt runs for the window.
double cpu_share(runtime::runtime& rt) {
    const double cpu = process_cpu_ms();
    const auto start = clock::now();
    rt.advance(window_ms);
    return 100 * (process_cpu_ms() - cpu) / ms_since(start, clock::now());
}

class idle_timer : public object<idle_timer> {
public:
    MIN_DESCRIPTION{"Ticks every second and does nothing."};
    MIN_TAGS{"bench"};
    MIN_AUTHOR{"Korvane"};
    MIN_RELATED{""};
    // clang-format off
    timer<> tick{this, MIN_FUNCTION { tick.delay(1000); return {}; }};
// clang-format on
explicit idle_timer(const atoms& = {}) {}
}; // namespace stage

} // namespace

void idle_cpu() {
    double ours;
    {
        real_rig rig{sim::default_rig(), ""};
        rig.send("bang");
        rig.rt.advance(3000);
        ours = cpu_share(rig.rt);
    }
    double bare;
    {
        runtime::runtime rt{runtime::clock_mode::real};
        wrap_as_max_external<idle_timer>("idle_timer", "idle_timer.cpp", nullptr);
        auto box = rt.create_box("idle_timer");
        static_cast<idle_timer&>(box->object()).tick.delay(0);
        rt.advance(1000);
        bare = cpu_share(rt);
    }
    char a[32], b[32];
    std::snprintf(a, sizeof a, "%.4f %% of a core", ours);
    std::snprintf(b, sizeof b, "%.4f %% of a core", bare);
    bench::print_row("idle CPU, default rig, default polling", a, "box whose timer does nothing", b,
                     bare > 0 ? ours / bare : 0);
}

} // namespace stage
