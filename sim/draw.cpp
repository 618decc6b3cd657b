// Every emulated display as a small box of text, for the demo's !show.
#include "sim/sim_impl.h"
#include "sim/text_cells.h"

#include <sstream>

namespace sim {
namespace {

constexpr std::size_t inner = 48; // columns between the two '|'

// A copy of what one box needs from its port, so that drawing can go on after the lock is
// released.
struct shown {
    std::string port;
    bool present;
    display_state state;
};

// Collects the lines of one box. A rule is 50 columns wide; a text line has the same width because
// the blank inside each '|' takes two of the 48 inner columns, leaving 46 for fit_cells.
class box_writer {
public:
    void rule() { m_out << '+' << std::string(inner, '-') << "+\n"; }
    void line(std::string_view text) { m_out << "| " << fit_cells(text, inner - 2) << " |\n"; }
    // A label and its value, the value cut to fit.
    void field(std::string_view label, std::string_view value) {
        // The label column is six wide. A label must not be longer, since 6 - size is unsigned and
        // would wrap to a huge count. The value gets the other 40 columns.
        line(std::string{label} + std::string(6 - label.size(), ' ') + fit_cells(value, inner - 8));
    }
    void two_fields(std::string_view l1, std::string_view v1, std::string_view l2, std::string_view v2) {
        // Half of 46 is 23, so each value has 17 columns after its label; the second cell takes
        // the remainder, which keeps the sum right if inner becomes odd.
        const std::size_t half = (inner - 2) / 2;
        const auto cell = [](std::string_view l, std::string_view v, std::size_t w) {
            return std::string{l} + std::string(6 - l.size(), ' ') + fit_cells(v, w - 6);
        };
        line(cell(l1, v1, half) + cell(l2, v2, inner - 2 - half));
    }
    std::string text() const { return m_out.str(); }

private:
    std::ostringstream m_out;
};

void draw_one(box_writer& box, const shown& d) {
    const auto& s = d.state;
    const std::string model =
        s.code + " fw " + s.firmware + (s.v2 ? (s.fast_rx ? " v2" : " v2 old-rx") : " legacy");
    // "KF fw 2.0.1 v2" is 14 long and leaves 46 - 14 - 1 = 31 columns for the port name. The model
    // text must stay below 46, as this subtraction is unsigned too.
    const std::size_t name_room = inner - 2 - model.size() - 1;
    box.rule();
    box.line(fit_cells(d.port, name_room) + " " + model);
    box.rule();
    box.field("prev", s.prev_title);
    box.field("cur", s.cur_title);
    box.field("next", s.next_title);
    box.two_fields("loop", s.loop, "tempo", s.tempo);
    box.line(std::string{s.res ? "RES" : "---"} + "   " + (s.playing ? "PLAYING" : "STOPPED") + "   " +
             (s.connected ? "CONNECTED" : "not connected"));
    box.field("host", s.host_version);
    std::string counts = "frames " + std::to_string(s.frames) + "  dropped " + std::to_string(s.dropped) +
                         "  flashes " + std::to_string(s.flashes);
    if (s.silent) counts += "  SILENT";
    if (!d.present) counts += "  UNPLUGGED";
    box.line(counts);
    box.rule();
}

} // namespace

std::string system::draw_displays() const {
    std::vector<shown> displays;
    {
        // Held only while the states are copied; the text is built from the copies.
        std::lock_guard lock{m_impl->mutex};
        for (const auto& p : m_impl->ports)
            if (p.display) displays.push_back({p.setup.name, p.present, p.display->state()});
    }
    if (displays.empty()) return "(no emulated displays)\n";
    std::string text;
    for (const auto& d : displays) {
        box_writer box;
        draw_one(box, d);
        text += (text.empty() ? "" : "\n") + box.text();
    }
    return text;
}

} // namespace sim
