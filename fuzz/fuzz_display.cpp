// Any bytes to an emulated display, of every firmware class, through the simulator's ports, mixed
// with time, reboots, silence and replugs. Whatever arrives:
//  - a display only ever answers with one well-formed SysEx message (F0, 7-bit bytes, F7);
//  - each message counts at most one frame, decoded or dropped, and the counters never go back;
//  - a silenced display changes nothing;
//  - every display can still be drawn.
#include "sim/sim_system.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_display: %s\n", what);
    std::abort();
}

// V2 on the fixed path, V2 on the old path, legacy, the old path's 2.0.0, a zumi, a varnel duo.
const char* const rig = R"({"ports":[
  {"name":"V2","device":{"kind":"display","firmware":"2.0.1"}},
  {"name":"Old path","device":{"kind":"display","firmware":"1.9.4"}},
  {"name":"Legacy","device":{"kind":"display","firmware":"1.9.2","cjk_tier":0}},
  {"name":"Two oh oh","device":{"kind":"display","firmware":"2.0.0","device_id":0}},
  {"name":"zumi","device":{"kind":"display","code":"KZ","device_id":127}},
  {"name":"duo","device":{"kind":"display","code":"KV","firmware":"1.10.3"}}]})";

const std::array<std::string, 6> names{"V2", "Old path", "Legacy", "Two oh oh", "zumi", "duo"};

bool well_formed_sysex(const sim::bytes& b) {
    if (b.size() < 2 || b.front() != 0xF0 || b.back() != 0xF7) return false;
    for (std::size_t i = 1; i + 1 < b.size(); ++i)
        if (b[i] >= 0x80) return false;
    return true;
}

auto counters(const sim::display_state& s) {
    return std::make_tuple(s.frames, s.dropped, s.flashes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in{data, size};
    double now = 0;
    sim::scheduler clock;
    clock.now = [&now] { return now; };
    clock.after = [](double, std::function<void()> event) { event(); }; // answers at once
    static const auto parsed = sim::parse_rig(rig);
    sim::system s{parsed, clock};
    s.on_port_sent = [](const std::string&, const sim::bytes& b) {
        if (!well_formed_sysex(b)) fault("a display answered with something that is no SysEx");
    };

    const auto observer = s.make_observer({});
    std::array<std::unique_ptr<midi::backend::midi_out_api>, names.size()> outputs;
    const auto open = [&](std::size_t i) {
        outputs[i] = s.make_output({});
        outputs[i]->open_port(observer->get_output_ports().at(i), "fuzz");
    };
    for (std::size_t i = 0; i < names.size(); ++i)
        open(i);

    while (in.remaining_bytes() > 0) {
        const auto i = in.ConsumeIntegralInRange<std::size_t>(0, names.size() - 1);
        const auto before = *s.display(names[i]);
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0:
            now += in.ConsumeIntegralInRange(0, 400);
            break;
        case 1:
            s.reboot(names[i]);
            break;
        case 2:
            before.silent ? s.revive(names[i]) : s.silence(names[i]);
            break;
        case 3: // a replug: the old handle is dead, a new one opens
            s.unplug(names[i]);
            s.plug(names[i]);
            open(i);
            break;
        default: {
            // Mostly SysEx-shaped, so that the frame decoders are reached.
            auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(1, 48));
            if (bytes.empty()) break;
            if (in.ConsumeBool()) {
                bytes.insert(bytes.begin(), 0xF0);
                bytes.push_back(0xF7);
            }
            outputs[i]->send_message(bytes.data(), bytes.size());
            const auto after = *s.display(names[i]);
            if (before.silent && counters(after) != counters(before))
                fault("a silenced display counted a frame");
            if (before.silent && (after.cur_title != before.cur_title || after.loop != before.loop))
                fault("a silenced display changed what it shows");
            const int counted = after.frames - before.frames + after.dropped - before.dropped;
            if (counted < 0 || counted > 1 || after.flashes < before.flashes)
                fault("one message counted other than zero or one frame");
            break;
        }
        }
    }
    if (s.draw_displays().empty()) fault("nothing drawn");
    return 0;
}
