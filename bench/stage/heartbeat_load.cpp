// The heartbeat on a loaded queue, on the virtual clock, as the table counts it: P
// displays behind host ports, titled before they connect, then 120 s after a 30 s settle with no
// title change. Counted in the 120 s: demotions, re-identifications, re-sent connect bursts and the
// share of time the output queue sat idle. The ratio is the connect bursts of the whole run per
// display against the two that one identification owes (1.000 when nothing is re-sent).
#include "bench/stage/hosted_rig.h"
#include "bench/table.h"
#include "tests/support/fixture.h"

#include <cstdio>
#include <string>

namespace stage {
namespace {

struct load_row {
    int displays;
    const char* firmware;
    const char* title; // UTF-8 titles make V2 frames
    const char* path;
};

void run(const load_row& row) {
    support::rig_fixture f{hosted_displays(row.displays, row.firmware)};
    f.send(std::string{"prev \""} + row.title + " 1\"");
    f.send(std::string{"cur \""} + row.title + " 2\"");
    f.send(std::string{"next \""} + row.title + " 3\"");
    f.send("bang");
    f.advance(30000);
    int settle_bursts = 0;
    for (const auto& line : f.outlet_lines(1))
        settle_bursts += line.starts_with("connected ");
    f.clear();

    int idle_samples = 0, samples = 0;
    for (int t = 0; t < 120000; t += 10) {
        f.advance(10);
        ++samples;
        idle_samples += !f.obj().m_send_armed;
    }
    int demoted = 0, identified = 0, bursts = 0;
    for (const auto& line : f.posts()) {
        demoted += line.starts_with("liveness: ");
        identified += line.starts_with("identity: ");
    }
    for (const auto& line : f.outlet_lines(1))
        bursts += line.starts_with("connected ");

    char value[96], owed[64];
    std::snprintf(value, sizeof value, "%d demoted, %d re-identified, %d re-sent bursts, queue idle %.0f %%",
                  demoted, identified, bursts, 100.0 * idle_samples / samples);
    std::snprintf(owed, sizeof owed, "%d bursts", 2 * row.displays);
    bench::print_row("heartbeat load: " + std::to_string(row.displays) + " x " + row.path, value,
                     "2 connect bursts per display", owed,
                     static_cast<double>(settle_bursts + bursts) / (2.0 * row.displays));
}

} // namespace

void heartbeat_load() {
    const load_row rows[] = {
        {10, "1.9.3", "東京", "old receive path, UTF-8 titles"},
        {11, "1.9.3", "東京", "old receive path, UTF-8 titles"},
        {12, "1.9.3", "東京", "old receive path, UTF-8 titles"},
        {24, "1.9.3", "東京", "old receive path, UTF-8 titles"},
        {60, "2.0.1", "Song", "V2 fast path, ASCII titles"},
        {70, "2.0.1", "Song", "V2 fast path, ASCII titles"},
        {80, "2.0.1", "Song", "V2 fast path, ASCII titles"},
    };
    for (const auto& row : rows)
        run(row);
}

} // namespace stage
