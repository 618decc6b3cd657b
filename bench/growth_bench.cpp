// How the work grows with the size of a rig, on the virtual clock: each row is a ratio to its
// smallest size, so linear work in n shows n / n0 and constant work shows 1.
//  - queue_to of a title into a queue already holding n messages (the replaced title is found and
//    dropped; the rest stays in order);
//  - `cur` to D identified displays whose previous titles still wait in the queue;
//  - one heartbeat period (five poll ticks, the requests, the replies) with P hosted displays;
//  - a poll tick that compares the port lists (sweep_ticks 1) with P ports listed.
#include "source/projects/korvane.norva/korvane.norva.h"
#include "tests/display/records.h"
#include "tests/support/fixture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string ports_rig(int count, const std::string& device) {
    std::string rig = R"({"ports":[)";
    for (int i = 0; i < count; ++i) {
        rig += std::string{i ? "," : ""} + R"({"name":"PlayAUDIO12 Port )" + std::to_string(i + 1) +
               R"(","model":"PlayAUDIO12")";
        if (!device.empty()) rig += R"(,"device":)" + device;
        rig += "}";
    }
    return rig + "]}";
}

std::string port(int i) {
    return "PlayAUDIO12 Port " + std::to_string(i + 1);
}

void queue_to_with_n_waiting(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    support::rig_fixture f{ports_rig(2, "")};
    display_test::add_record(f, {port(0)});
    display_test::add_record(f, {port(1)});
    auto& o = f.obj();
    const std::vector<std::uint8_t> other{0xF0, 0x63, 0x20, 0x41, 0xF7};
    const std::vector<std::uint8_t> title{0xF0, 0x62, 0x20, 0x42, 0xF7};
    // The clock does not move, so nothing is sent: the queue holds n messages for the other display.
    for (int i = 0; i < n; ++i)
        o.queue_to(1, other, display::never_coalesced);
    o.queue_to(0, title, 'b');
    for (auto _ : state)
        o.queue_to(0, title, 'b');
    state.SetComplexityN(n);
}
BENCHMARK(queue_to_with_n_waiting)->Arg(1000)->Arg(10000)->Arg(100000);

void cur_to_d_displays(benchmark::State& state) {
    const auto displays = static_cast<int>(state.range(0));
    support::rig_fixture f{ports_rig(displays, "")};
    for (int i = 0; i < displays; ++i)
        display_test::add_record(f, {port(i)});
    f.send("prev one");
    f.send("next three");
    int song = 0;
    for (auto _ : state)
        f.send("cur song " + std::to_string(++song));
    state.SetComplexityN(displays);
}
BENCHMARK(cur_to_d_displays)->Arg(4)->Arg(16)->Arg(64)->Arg(256);

void heartbeat_period_with_p_displays(benchmark::State& state) {
    const auto displays = static_cast<int>(state.range(0));
    support::rig_fixture f{ports_rig(displays, R"({"kind":"display","firmware":"2.0.1"})")};
    f.send("bang");
    f.advance(30000); // identified and handshaken
    for (auto _ : state) {
        f.advance(5000);
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(displays);
}
BENCHMARK(heartbeat_period_with_p_displays)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

void sweeping_poll_tick_with_p_ports(benchmark::State& state) {
    const auto ports = static_cast<int>(state.range(0));
    support::rig_fixture f{ports_rig(ports, ""), "@sweep_ticks 1 @probe_ports 0"};
    f.send("bang");
    f.advance(5000);
    for (auto _ : state) {
        f.advance(1000);
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(ports);
}
BENCHMARK(sweeping_poll_tick_with_p_ports)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
