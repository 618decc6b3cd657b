/*
 * Turns a Max patcher's json into flat lists of boxes and cords, and checks them against measured
 * text and plain geometry. read_patch_file parses a file, patchers_of walks it recursively into
 * one patcher per level, and problems inspects one such patcher with a font. Text checks rest on
 * font::width, which wrap hands to patch_text as its measure, so checking and drawing break lines
 * at the same places. Malformed json and unreadable files end in exceptions, while layout faults
 * come back as lines of text.
 */
#include "patch_layout.h"
#include "patch_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace layout {

// Kept out of the header so that its users need no FreeType headers. The face belongs to the
// library and must not outlive it.
struct font::impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

font::font(const std::filesystem::path& file)
    : m{std::make_unique<impl>()} {
    if (FT_Init_FreeType(&m->library) != 0) throw std::runtime_error{"FreeType did not start"};
    if (FT_New_Face(m->library, file.string().c_str(), 0, &m->face) != 0) {
        // A constructor that throws never gets its destructor run, so the library has to be
        // released here by hand.
        FT_Done_FreeType(m->library);
        throw std::runtime_error{"cannot read the font " + file.string()};
    }
}

font::~font() {
    // The face goes first: closing the library also frees the faces it still holds, and releasing
    // one after that would touch freed memory.
    FT_Done_Face(m->face);
    FT_Done_FreeType(m->library);
}

void* font::face() const {
    // Still owned by the font; callers cast it back to FT_Face and must not release it or use it
    // after the font is gone.
    return m->face;
}

namespace {

std::string rect_text(const box& b) {
    std::ostringstream s;
    s << b.w << "x" << b.h << " at " << b.x << "," << b.y;
    return s.str();
}

std::string name_of(const box& b) {
    // For example: obj-1 (message "bang"), or obj-2 (toggle) for a box without text.
    return b.id + " (" + b.maxclass + (b.text.empty() ? "" : " \"" + b.text + "\"") + ")";
}

// Just these three classes have their text checked for fit; an attrui or jsui also carries text,
// but is not measured.
bool is_text_box(const box& b) {
    return b.maxclass == "newobj" || b.maxclass == "message" || b.maxclass == "comment";
}

// Appends this patcher, then everything below it, depth first. Required keys are read with at(),
// which throws when they are missing; value() marks the optional ones.
void read_patcher(const nlohmann::json& j, const std::string& name, std::vector<patcher>& out) {
    patcher p;
    p.name = name;
    const auto& rect = j.at("rect");
    p.width = rect.at(2).get<double>();
    p.height = rect.at(3).get<double>();
    // A box without its own font size takes its patcher's default, and failing that 12. A
    // subpatcher starts from its own setting, not from its parent's.
    const double patch_fontsize = j.value("default_fontsize", default_fontsize);
    // Remembered until this patcher is in the list, so that a parent comes before its children.
    // The pointers refer into j, which stays unchanged throughout.
    std::vector<std::pair<std::string, const nlohmann::json*>> subpatchers;
    for (const auto& entry : j.at("boxes")) {
        const auto& jb = entry.at("box");
        box b;
        b.id = jb.at("id").get<std::string>();
        b.maxclass = jb.at("maxclass").get<std::string>();
        b.text = jb.value("text", "");
        if (b.maxclass == "attrui") b.text = jb.value("attr", "");
        if (b.maxclass == "jsui") {
            b.script = jb.value("filename", "");
            const auto args = jb.value("jsarguments", nlohmann::json::array());
            if (!args.empty() && args.front().is_string()) b.text = args.front().get<std::string>();
        }
        const auto& r = jb.at("patching_rect");
        b.x = r.at(0).get<double>();
        b.y = r.at(1).get<double>();
        b.w = r.at(2).get<double>();
        b.h = r.at(3).get<double>();
        b.fontsize = jb.value("fontsize", patch_fontsize);
        b.inlets = jb.at("numinlets").get<int>();
        b.outlets = jb.at("numoutlets").get<int>();
        p.boxes.push_back(b);
        if (jb.contains("patcher")) {
            const auto words = patch_text::words(b.text);
            // The second word of the box's text names the subpatcher: "p basic" gives "basic". A
            // bare "p" falls back to the box's id.
            subpatchers.emplace_back(words.size() > 1 ? words[1] : b.id, &jb.at("patcher"));
        }
    }
    for (const auto& entry : j.at("lines")) {
        const auto& l = entry.at("patchline");
        // Both ends are pairs of box id and port number, as in ["obj-1", 0].
        p.cords.push_back({l.at("source").at(0).get<std::string>(), l.at("source").at(1).get<int>(),
                           l.at("destination").at(0).get<std::string>(),
                           l.at("destination").at(1).get<int>()});
    }
    out.push_back(std::move(p));
    for (const auto& [sub_name, sub] : subpatchers)
        read_patcher(*sub, sub_name, out);
}

// Whether the segment from (x0, y0) to (x1, y1) enters the box shrunk by 1 px (Liang-Barsky).
bool crosses(double x0, double y0, double x1, double y1, const box& b) {
    // The shrinking lets a cord touch or graze an edge without counting as crossing.
    const double left = b.x + 1, right = b.x + b.w - 1, top = b.y + 1, bottom = b.y + b.h - 1;
    // Both are fractions of the way along the segment. Each side can only raise enter or lower
    // leave, so what remains between them is the part inside.
    double enter = 0, leave = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    // A point at fraction t lies within a side when p * t <= q. For a vertical cord from y 0 to
    // 100 over a box at y 40, 20 high, the shrunk edges 41 and 59 give enter 0.41 and leave 0.59.
    const std::pair<double, double> sides[] = {
        {-dx, x0 - left}, {dx, right - x0}, {-dy, y0 - top}, {dy, bottom - y0}};
    for (const auto& [p, q] : sides) {
        // The segment runs parallel to this side, so it is either outside for its whole length or
        // not limited by it; dividing by p is not possible.
        if (p == 0) {
            if (q < 0) return false;
        } else if (p < 0) {
            enter = std::max(enter, q / p);
        } else {
            leave = std::min(leave, q / p);
        }
    }
    return enter < leave;
}

} // namespace

double port_centre_x(const box& b, int index, int count) {
    // Ports are spread so that the last ends at the right edge. For a box at x 20, 60 wide, with
    // three ports, the centres are 23.5, 50 and 76.5. A single port stays at the left, which also
    // avoids dividing by zero.
    return b.x + (count > 1 ? index * (b.w - port_width) / (count - 1) : 0) + port_width / 2;
}

double font::width(std::string_view utf8, double size) const {
    double units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // next_code_point moves i on past the bytes it read, so the loop has no step of its own.
        const auto glyph = FT_Get_Char_Index(m->face, patch_text::next_code_point(utf8, i));
        // Unscaled loading keeps advances in font units, so widths grow exactly in step with size.
        // A glyph that fails to load adds nothing.
        if (FT_Load_Glyph(m->face, glyph, FT_LOAD_NO_SCALE) == 0)
            units += static_cast<double>(m->face->glyph->advance.x);
    }
    // With 2048 units to the em, an "i" of 455 units at 12 px is about 2.67 px wide.
    return units * size / m->face->units_per_EM;
}

nlohmann::json read_patch_file(const std::filesystem::path& file) {
    std::ifstream in{file};
    if (!in) throw std::runtime_error{"cannot open " + file.string()};
    return nlohmann::json::parse(in);
}

std::vector<patcher> patchers_of(const nlohmann::json& file) {
    std::vector<patcher> list;
    read_patcher(file.at("patcher"), "main", list);
    return list;
}

std::vector<std::string> wrap(const font& f, std::string_view text, double width, double size) {
    return patch_text::wrap(text, width, [&](const std::string& run) { return f.width(run, size); });
}

std::vector<std::string> problems(const patcher& p, const font& f) {
    std::vector<std::string> found;
    const auto report = [&](const std::string& what) { found.push_back(p.name + ": " + what); };
    std::map<std::string, const box*> by_id;

    for (const auto& b : p.boxes) {
        // emplace keeps the first box of a repeated id, so cords naming that id are checked
        // against the first one.
        if (!by_id.emplace(b.id, &b).second) report("two boxes are " + b.id);
        if (b.w <= 0 || b.h <= 0) report(name_of(b) + " has no area: " + rect_text(b));
        if (!is_text_box(b)) continue;
        const double room = b.w - 2 * inset_x;
        // Wrapping breaks between words, so a single word wider than the room cannot be helped by
        // more lines. This is reported apart from the height, and one box may show up for both.
        for (const auto& word : patch_text::words(b.text))
            if (f.width(word, b.fontsize) > room)
                report(name_of(b) + " is clipped: \"" + word + "\" is wider than its " + rect_text(b));
        const auto lines = wrap(f, b.text, room, b.fontsize);
        // Two lines of 12 px need 2 * 12 * 1.4 + 4 = 37.6 px, so a box 22 px high is reported.
        const double needed = static_cast<double>(lines.size()) * b.fontsize * line_spacing + 2 * inset_y;
        if (needed > b.h) {
            std::ostringstream s;
            s << name_of(b) << " is clipped: its " << lines.size() << " line(s) need " << needed
              << " px of height, it has " << rect_text(b);
            report(s.str());
        }
    }

    // Starting k after i compares each pair once. The strict comparisons let boxes share an edge:
    // one ending at x 80 does not overlap one starting there.
    for (std::size_t i = 0; i < p.boxes.size(); ++i)
        for (std::size_t k = i + 1; k < p.boxes.size(); ++k) {
            const auto& a = p.boxes[i];
            const auto& b = p.boxes[k];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                report(name_of(a) + " " + rect_text(a) + " overlaps " + name_of(b) + " " + rect_text(b));
        }

    for (const auto& c : p.cords) {
        const auto from = by_id.find(c.from);
        const auto to = by_id.find(c.to);
        const std::string cord = "the cord " + c.from + ":" + std::to_string(c.outlet) + " -> " + c.to + ":" +
                                 std::to_string(c.inlet);
        // The missing end leaves an iterator at end(), which the code below would dereference, so
        // the cord is given up here.
        if (from == by_id.end() || to == by_id.end()) {
            report(cord + " joins a box this patcher does not hold");
            continue;
        }
        const bool outlet_ok = c.outlet >= 0 && c.outlet < from->second->outlets;
        const bool inlet_ok = c.inlet >= 0 && c.inlet < to->second->inlets;
        if (!outlet_ok)
            report(cord + " starts at no outlet: " + name_of(*from->second) + " has " +
                   std::to_string(from->second->outlets));
        if (!inlet_ok)
            report(cord + " ends at no inlet: " + name_of(*to->second) + " has " +
                   std::to_string(to->second->inlets));
        // Both ends have been reported by now; a line from a port that does not exist would have
        // no real course to check.
        if (!outlet_ok || !inlet_ok) continue;
        const auto& a = *from->second;
        const auto& b = *to->second;
        const double x0 = port_centre_x(a, c.outlet, a.outlets), y0 = a.y + a.h;
        const double x1 = port_centre_x(b, c.inlet, b.inlets), y1 = b.y;
        // The cord's own two boxes are left out by address, not by id.
        for (const auto& other : p.boxes)
            if (&other != &a && &other != &b && crosses(x0, y0, x1, y1, other))
                report(cord + " runs across " + name_of(other));
    }
    return found;
}

} // namespace layout
