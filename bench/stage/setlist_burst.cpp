// A setlist step on the real clock: prev, cur and next to four displays of mixed firmware (12
// frames), from the first frame on the wire to the last, against the sum of the gaps that the
// pacing rules ask for after each of the first eleven. Median of five steps.
#include "bench/stage/real_rig.h"
#include "bench/table.h"
#include "display/pacing.h"

#include <map>

namespace stage {
namespace {

const char* const mixed_rig = R"({"ports":[
  {"name":"Floor Norva","model":"Floor Norva","device":{"kind":"display","firmware":"2.0.1"}},
  {"name":"PlayAUDIO12 Port 1","model":"PlayAUDIO12","device":{"kind":"display","firmware":"1.9.2"}},
  {"name":"PlayAUDIO12 Port 2","model":"PlayAUDIO12","device":{"kind":"display","firmware":"1.9.3"}},
  {"name":"PlayAUDIO12 Port 3","model":"PlayAUDIO12","device":{"kind":"display","firmware":"2.0.0"}}]})";

const std::map<std::string, devices::firmware_version> firmware{{"Floor Norva", {2, 0, 1}},
                                                                {"PlayAUDIO12 Port 1", {1, 9, 2}},
                                                                {"PlayAUDIO12 Port 2", {1, 9, 3}},
                                                                {"PlayAUDIO12 Port 3", {2, 0, 0}}};
constexpr std::size_t frames_per_step = 12;

} // namespace

void setlist_burst() {
    real_rig rig{mixed_rig, "@poll 0"};
    rig.send("bang");
    rig.rt.advance(3000); // identified and handshaken
    rig.take_sent();

    std::vector<double> measured, asked;
    for (int step = 0; step < 5; ++step) {
        rig.send("prev", {c74::min::atom{"Intro " + std::to_string(step)}});
        rig.send("cur", {c74::min::atom{"東京の夜 " + std::to_string(step)}});
        rig.send("next", {c74::min::atom{"Finale " + std::to_string(step)}});
        while (rig.sent_count() < frames_per_step)
            rig.rt.advance(5);
        rig.rt.advance(300); // nothing else follows
        const auto sent = rig.take_sent();
        double gaps = 0;
        for (std::size_t i = 0; i + 1 < sent.size(); ++i)
            gaps += display::gap_after(sent[i].bytes, firmware.at(sent[i].port), {});
        measured.push_back(ms_since(sent.front().at, sent.back().at));
        asked.push_back(gaps);
    }
    const double m = median(measured), a = median(asked);
    bench::print_row("setlist burst, 12 frames to 4 displays of mixed firmware", bench::time_text(m * 1e6),
                     "sum of the gaps the rules ask for", bench::time_text(a * 1e6), m / a);
}

} // namespace stage
