// Idle on the real clock, against a bare process that only sleeps (forked, over the same window):
// the process's CPU, and for the main thread, the scheduler and the other threads their wake-ups
// per second and CPU. Modes: the runtime alone, a 1 s timer that does nothing, the box on the
// default rig, the box with 20 displays behind host ports. NORVA_BENCH_IDLE_S sets the window of
// each mode in seconds (default 15).
#include "bench/stage/bare_sleeper.h"
#include "bench/stage/hosted_rig.h"
#include "bench/stage/real_rig.h"
#include "bench/table.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace stage {
namespace {

using namespace c74::min;

double window_s() {
    const char* text = std::getenv("NORVA_BENCH_IDLE_S");
    const double s = text ? std::atof(text) : 0;
    return s > 0 ? s : 15;
}

// CPU time of the process or of the calling thread, read at once around the window so that
// reading the other threads' figures is not counted.
std::uint64_t cpu_ns(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u + static_cast<std::uint64_t>(t.tv_nsec);
}

std::uint64_t thread_wakeups() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<std::uint64_t>(usage.ru_nvcsw);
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

struct idle_mode {
    std::string name;
    double goal; // the process's CPU, as a multiple of the bare sleeper's
};

// The scheduler's thread: the one that runs an event.
pid_t scheduler_of(runtime::runtime& rt) {
    std::atomic<pid_t> tid{0};
    rt.at(0, [&] { tid = gettid(); });
    while (tid == 0)
        rt.advance(10);
    return tid;
}

std::string usage_text(double wakeups, double seconds, double cpu_ns) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f wake-ups/s, %.5f %% of a core", wakeups / seconds,
                  100 * cpu_ns / (seconds * 1e9));
    return text;
}

// Measures rt idling for the window, the bare sleeper beside it, and prints the mode's rows.
void measure(const idle_mode& mode, runtime::runtime& rt, const bare_sleeper& bare) {
    const pid_t main_tid = getpid();
    const pid_t scheduler_tid = scheduler_of(rt);
    const auto threads_before = threads_of(getpid());
    const auto bare_before = bare.usage();
    const auto tasks_before = rt.main_tasks_run();
    const auto main_wakeups_before = thread_wakeups();
    const auto main_before = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
    const auto cpu_before = cpu_ns(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = clock::now();
    rt.advance(window_s() * 1000);
    const double seconds = ms_since(start, clock::now()) / 1000;
    const double cpu = static_cast<double>(cpu_ns(CLOCK_PROCESS_CPUTIME_ID) - cpu_before);
    const thread_usage main_used{cpu_ns(CLOCK_THREAD_CPUTIME_ID) - main_before,
                                 thread_wakeups() - main_wakeups_before};
    const auto tasks = rt.main_tasks_run() - tasks_before;
    const auto bare_after = bare.usage();
    const auto used = usage_between(threads_before, threads_of(getpid()));

    const double bare_cpu = static_cast<double>(bare_after.cpu_ns - bare_before.cpu_ns);
    const double bare_wakeups = static_cast<double>(bare_after.wakeups - bare_before.wakeups);
    const std::string bare_text = usage_text(bare_wakeups, seconds, bare_cpu);
    char goal[32];
    std::snprintf(goal, sizeof goal, " (goal <= %.1f x)", mode.goal);
    char cpu_text[32], bare_cpu_text[32];
    std::snprintf(cpu_text, sizeof cpu_text, "%.5f %% of a core", 100 * cpu / (seconds * 1e9));
    std::snprintf(bare_cpu_text, sizeof bare_cpu_text, "%.5f %% of a core", 100 * bare_cpu / (seconds * 1e9));
    bench::print_row("idle CPU, " + mode.name + goal, cpu_text, "bare sleeping process", bare_cpu_text,
                     bare_cpu > 0 ? cpu / bare_cpu : 0);

    thread_usage others;
    int other_count = 0;
    for (const auto& [tid, usage] : used) {
        if (tid == main_tid || tid == scheduler_tid) continue;
        others.cpu_ns += usage.cpu_ns;
        others.wakeups += usage.wakeups;
        ++other_count;
    }
    const auto row = [&](const std::string& thread, const thread_usage& usage) {
        bench::print_row(
            "idle, " + mode.name + ", " + thread,
            usage_text(static_cast<double>(usage.wakeups), seconds, static_cast<double>(usage.cpu_ns)),
            "bare sleeping process", bare_text,
            bare_wakeups > 0 ? static_cast<double>(usage.wakeups) / bare_wakeups : 0);
    };
    const auto find = [&](pid_t tid) { return used.count(tid) ? used.at(tid) : thread_usage{}; };
    char tasks_text[48];
    std::snprintf(tasks_text, sizeof tasks_text, "main thread (%.2f tasks/s)",
                  static_cast<double>(tasks) / seconds);
    row(tasks_text, main_used);
    row("scheduler", find(scheduler_tid));
    row(std::to_string(other_count) + " other threads", others);
}

// A box on a rig, connected and settled before the window.
void measure_rig(const idle_mode& mode, sim::rig rig) {
    bare_sleeper bare;
    real_rig box{std::move(rig), ""};
    box.send("bang");
    box.rt.advance(5000);
    measure(mode, box.rt, bare);
}

} // namespace

void idle_cpu() {
    {
        bare_sleeper bare;
        runtime::runtime rt{runtime::clock_mode::real};
        rt.advance(1000);
        measure({"the runtime alone", 1.5}, rt, bare);
    }
    {
        bare_sleeper bare;
        runtime::runtime rt{runtime::clock_mode::real};
        wrap_as_max_external<idle_timer>("idle_timer", "idle_timer.cpp", nullptr);
        auto box = rt.create_box("idle_timer");
        static_cast<idle_timer&>(box->object()).tick.delay(0);
        rt.advance(1000);
        measure({"a 1 s timer that does nothing", 1.5}, rt, bare);
    }
    measure_rig({"the box on the default rig", 2}, sim::default_rig());
    measure_rig({"the box, 20 displays behind host ports", 10}, hosted_displays(20, "2.0.1"));
}

} // namespace stage
