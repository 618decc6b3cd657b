// Patchers drawn in the colours of Max's light theme, and the package icon.
#include "patch_layout.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace layout {

namespace {

// Height added above the patcher when tabs are drawn.
constexpr double tab_bar = 26;

// Channels run from 0 to 1, as cairo takes them.
struct rgb {
    double r, g, b;
};
constexpr rgb background{0.90, 0.90, 0.90};
constexpr rgb box_fill{0.97, 0.97, 0.97};
constexpr rgb message_fill{0.80, 0.80, 0.80};
constexpr rgb edge{0.35, 0.35, 0.35};
constexpr rgb ink{0.10, 0.10, 0.10};
constexpr rgb comment_ink{0.15, 0.15, 0.15};
constexpr rgb cord_ink{0.25, 0.25, 0.25};

using surface_ptr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using context_ptr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using face_ptr = std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)>;

void colour(cairo_t* cr, rgb c) {
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Leaves the outline as the current path for the caller to fill or stroke. Cairo joins the four
// arcs with the straight sides, clockwise from the top right corner since y grows downwards. The
// new sub-path keeps a line from being drawn from an earlier point.
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

// The port's left edge, where its rectangle starts, taken from the same centre that cords use so
// the two always line up.
double port_x(const box& b, int index, int count) {
    return port_centre_x(b, index, count) - port_width / 2;
}

// An image with a cairo context and the layout's font set on it. The font must outlive the canvas:
// it is held by reference, and the cairo face draws through the FT_Face that the font owns.
class canvas {
public:
    canvas(const font& f, double w, double h)
        : m_surface{cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h)),
                    &cairo_surface_destroy}
        , m_cr{cairo_create(m_surface.get()), &cairo_destroy}
        , m_face{cairo_ft_font_face_create_for_ft_face(static_cast<FT_Face>(f.face()), 0),
                 &cairo_font_face_destroy}
        , m_font{f} {
        cairo_set_font_face(cr(), m_face.get());
        colour(cr(), background);
        cairo_paint(cr());
    }

    cairo_t* cr() const { return m_cr.get(); }

    // Text wrapped as the layout measures it, one line every 1.4 font sizes.
    void text(const box& b, rgb c) {
        cairo_set_font_size(cr(), b.fontsize);
        colour(cr(), c);
        // Uses the same room and font size as problems(), so the picture shows the very line
        // breaks that were checked. Nothing is clipped here: text that does not fit visibly runs
        // out of its box.
        const auto lines = wrap(m_font, b.text, b.w - 2 * inset_x, b.fontsize);
        const double line = b.fontsize * line_spacing;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Cairo places text by its baseline, so each line is centred in its slot and lowered
            // by 0.35 font sizes. For 12 px text in a box at y 40, the first baseline is 40 + 2 +
            // 8.4 + 4.2 = 54.6.
            cairo_move_to(cr(), b.x + inset_x,
                          b.y + inset_y + line * static_cast<double>(i) + line * 0.5 + b.fontsize * 0.35);
            cairo_show_text(cr(), lines[i].c_str());
        }
    }

    // One line without wrapping; y is the baseline, not the top of the text.
    void label(double x, double y, double size, const std::string& s, rgb c) {
        cairo_set_font_size(cr(), size);
        colour(cr(), c);
        cairo_move_to(cr(), x, y);
        cairo_show_text(cr(), s.c_str());
    }

    void write(const std::filesystem::path& png) {
        // Finishes pending drawing before the pixels are read. If the surface could not be
        // created, cairo handed back an error surface instead of null, and the write below then
        // fails and throws.
        cairo_surface_flush(m_surface.get());
        if (cairo_surface_write_to_png(m_surface.get(), png.string().c_str()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error{"cannot write " + png.string()};
    }

private:
    // The order matters: the context is created from the surface, so the surface must be
    // initialised first, and members are destroyed in reverse.
    surface_ptr m_surface;
    context_ptr m_cr;
    face_ptr m_face;
    const font& m_font;
};

// The object's name in large type, as helpname.js draws it; helpdetails.js adds the digest and
// the description below it.
void draw_help_header(canvas& c, const box& b, const help_details& details) {
    constexpr double name_size = 28;
    c.label(b.x + inset_x, b.y + name_size + 4, name_size, b.text, ink);
    if (b.script != "helpdetails.js") return;
    // Copies of the header's box keep its x and width, so both texts wrap to the header's width.
    // With the box at y 10, the name's baseline is at 42, the digest starts at 52 and the
    // description at 76.
    box digest = b;
    digest.text = details.digest;
    digest.fontsize = 14;
    digest.y = b.y + name_size + 14;
    c.text(digest, ink);
    box description = b;
    description.text = details.description;
    description.y = digest.y + 24;
    description.h = b.y + b.h - description.y;
    c.text(description, comment_ink);
}

// Frame first, then text, then the mark of the class, and ports last so that they lie over the
// frame. A jsui and a comment return early and get neither frame nor ports.
void draw_box(canvas& c, const box& b, const help_details& details) {
    auto* cr = c.cr();
    cairo_set_line_width(cr, 1);
    if (b.maxclass == "jsui") {
        draw_help_header(c, b, details);
        return;
    }
    if (b.maxclass == "comment") {
        c.text(b, comment_ink);
        return;
    }
    if (b.maxclass == "message") {
        // The half pixel puts the 1 px outline on pixel centres, where it stays sharp, and the
        // size less 1 keeps it inside the box.
        rounded(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1, 4);
        colour(cr, message_fill);
        // Preserving keeps the path for the stroke that follows; a plain fill would clear it.
        cairo_fill_preserve(cr);
        colour(cr, edge);
        cairo_stroke(cr);
        c.text(b, ink);
    } else {
        cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.w - 1, b.h - 1);
        colour(cr, box_fill);
        cairo_fill_preserve(cr);
        colour(cr, edge);
        cairo_stroke(cr);
        // Other classes fall through with a bare frame; an attrui's text is written further down
        // as a label centred in height.
        if (b.maxclass == "newobj") c.text(b, ink);
    }
    if (b.maxclass == "number") {
        cairo_move_to(cr, b.x + 4, b.y + 6);
        cairo_line_to(cr, b.x + 10, b.y + b.h / 2);
        cairo_line_to(cr, b.x + 4, b.y + b.h - 6);
        cairo_close_path(cr);
        colour(cr, ink);
        cairo_fill(cr);
        c.label(b.x + 14, b.y + b.h / 2 + 4, 12, "0", ink);
    } else if (b.maxclass == "toggle") {
        cairo_rectangle(cr, b.x + 4.5, b.y + 4.5, b.w - 9, b.h - 9);
        colour(cr, edge);
        cairo_stroke(cr);
    } else if (b.maxclass == "button") {
        // The radius follows the width alone, 4 px in from the sides: a button 24 px wide gets a
        // circle of radius 8.
        cairo_arc(cr, b.x + b.w / 2, b.y + b.h / 2, b.w / 2 - 4, 0, 2 * std::numbers::pi);
        colour(cr, edge);
        cairo_stroke(cr);
    } else if (b.maxclass == "umenu") {
        cairo_move_to(cr, b.x + b.w - 16, b.y + 8);
        cairo_line_to(cr, b.x + b.w - 6, b.y + 8);
        cairo_line_to(cr, b.x + b.w - 11, b.y + 14);
        cairo_close_path(cr);
        colour(cr, ink);
        cairo_fill(cr);
    } else if (b.maxclass == "attrui") {
        c.label(b.x + inset_x, b.y + b.h / 2 + 4, b.fontsize, b.text, ink);
    }
    // All ports are gathered into one path and filled together. They are 2 px high and lie inside
    // the box, inlets along the top and outlets along the bottom. With no ports the path is empty
    // and the fill draws nothing.
    colour(cr, edge);
    for (int i = 0; i < b.inlets; ++i)
        cairo_rectangle(cr, port_x(b, i, b.inlets), b.y, port_width, 2);
    for (int i = 0; i < b.outlets; ++i)
        cairo_rectangle(cr, port_x(b, i, b.outlets), b.y + b.h - 2, port_width, 2);
    cairo_fill(cr);
}

} // namespace

void render_png(const patcher& p, const font& f, const std::vector<std::string>& tabs, std::size_t active,
                const std::filesystem::path& png, const help_details& details) {
    const double top = tabs.empty() ? 0 : tab_bar;
    // The image grows by the bar's height, so the patcher itself keeps its full size.
    canvas c{f, p.width, p.height + top};
    auto* cr = c.cr();
    if (!tabs.empty()) {
        colour(cr, {0.78, 0.78, 0.78});
        cairo_rectangle(cr, 0, 0, p.width, tab_bar);
        cairo_fill(cr);
        double x = 10;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            // 12 px of space on each side of the name, which is why the label starts at x + 12.
            const double w = f.width(tabs[i], 12) + 24;
            rounded(cr, x, 4, w, tab_bar - 4, 3);
            // The lit tab takes the patcher's background colour and so merges with the area below
            // it. An index beyond the list lights none.
            colour(cr, i == active ? background : rgb{0.70, 0.70, 0.70});
            cairo_fill(cr);
            c.label(x + 12, 19, 12, tabs[i], ink);
            x += w + 4;
        }
    }
    // Has to follow the tab bar, which is drawn in image coordinates; from here on, the patcher's
    // own coordinates apply unchanged.
    cairo_translate(cr, 0, top);

    std::map<std::string, const box*> by_id;
    for (const auto& b : p.boxes)
        by_id[b.id] = &b;
    // Boxes come before cords, so a cord that runs across a box stays visible on top of it.
    for (const auto& b : p.boxes)
        draw_box(c, b, details);
    colour(cr, cord_ink);
    cairo_set_line_width(cr, 1.5);
    for (const auto& cord : p.cords) {
        const auto from = by_id.find(cord.from);
        const auto to = by_id.find(cord.to);
        // A cord with a missing end cannot be placed and is left out of the picture; problems() is
        // what reports it.
        if (from == by_id.end() || to == by_id.end()) continue;
        const auto& a = *from->second;
        const auto& b = *to->second;
        cairo_move_to(cr, port_centre_x(a, cord.outlet, a.outlets), a.y + a.h);
        cairo_line_to(cr, port_centre_x(b, cord.inlet, b.inlets), b.y);
        cairo_stroke(cr);
    }
    c.write(png);
}

void render_icon(const font& f, int size, const std::filesystem::path& png) {
    // Every measure below is a fraction of the side, so the icon keeps its proportions at any
    // size.
    const double s = size;
    canvas c{f, s, s};
    auto* cr = c.cr();
    // The unit's dark housing, and its display with the current title big and the next one small.
    colour(cr, {0.13, 0.14, 0.16});
    // Covers the patcher background that the canvas painted when it was made.
    cairo_paint(cr);
    rounded(cr, s * 0.06, s * 0.22, s * 0.88, s * 0.56, s * 0.05);
    colour(cr, {0.02, 0.03, 0.04});
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, s * 0.012);
    colour(cr, {0.35, 0.37, 0.40});
    cairo_stroke(cr);

    // Measures with the layout's font, the one the canvas draws with, and splits the space left
    // over evenly. The three baselines, at 0.32, 0.56 and 0.70 of the side, fall within the
    // display, which spans 0.22 to 0.78.
    const auto centred = [&](const std::string& text, double size_px, double baseline, rgb ink_colour) {
        const double w = f.width(text, size_px);
        c.label((s - w) / 2, baseline, size_px, text, ink_colour);
    };
    centred("PREV  INTRO", s * 0.06, s * 0.32, {0.55, 0.45, 0.20});
    centred("NORVA", s * 0.19, s * 0.56, {1.00, 0.72, 0.20});
    centred("NEXT  SOLAR", s * 0.06, s * 0.70, {0.55, 0.45, 0.20});
    c.write(png);
}

} // namespace layout
