#pragma once
// A Max patcher file laid out as Max draws it: text measured with Arial's metrics, each box's text
// wrapped into its rectangle, cords drawn from outlets to inlets. Finds what Max would show
// clipped, overlapping or unconnected, and draws each patcher (each tab) to a PNG.
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

// Max keeps about 4 px between a text box's edge and its text left and right, 2 px above and
// below, and sets lines 1.4 font sizes apart: one 12 px line needs 20.8 px of a 22 px object box.
inline constexpr double inset_x = 4;
inline constexpr double inset_y = 2;
inline constexpr double line_spacing = 1.4;
inline constexpr double default_fontsize = 12;
// An inlet or outlet is 7 px wide; the first sits at the left edge, the last at the right.
inline constexpr double port_width = 7;

// A TrueType font's advances, unhinted, at any size in pixels.
class font {
public:
    explicit font(const std::filesystem::path& file);
    ~font();
    font(const font&) = delete;
    font& operator=(const font&) = delete;

    double width(std::string_view utf8, double size) const;
    void* face() const; // the FT_Face, for drawing

private:
    struct impl;
    std::unique_ptr<impl> m;
};

struct box {
    std::string id, maxclass, text; // a jsui's text: its first argument
    std::string script;             // a jsui's script
    double x = 0, y = 0, w = 0, h = 0;
    double fontsize = default_fontsize;
    int inlets = 0, outlets = 0;
};

struct cord {
    std::string from;
    int outlet = 0;
    std::string to;
    int inlet = 0;
};

struct patcher {
    std::string name; // "main", or the tab's name
    double width = 0, height = 0;
    std::vector<box> boxes;
    std::vector<cord> cords;
};

// The middle of port `index` of `count` along the box's top (inlets) or bottom (outlets) edge,
// where Max starts or ends a cord.
double port_centre_x(const box& b, int index, int count);

// The main patcher and, in file order, every subpatcher below it.
std::vector<patcher> patchers_of(const nlohmann::json& file);
nlohmann::json read_patch_file(const std::filesystem::path& file);

// The lines of text in a box `width` wide, words wrapped as Max wraps them.
std::vector<std::string> wrap(const font& f, std::string_view text, double width, double size);

// Every box whose text does not fit it, every two boxes that overlap, every cord that does not
// join an outlet to an inlet of boxes of this patcher or that runs across another box (more than
// 1 px inside it), as one line each.
std::vector<std::string> problems(const patcher& p, const font& f);

// What Max's helpdetails.js draws under the object's name, from its reference page.
struct help_details {
    std::string digest, description;
};

// Draws the patcher at 1 px a unit; `tabs` (may be empty) are drawn as a tab bar, `active` lit.
// A help header (jsui helpname.js, helpdetails.js) is drawn as Max draws it, with `details`.
void render_png(const patcher& p, const font& f, const std::vector<std::string>& tabs, std::size_t active,
                const std::filesystem::path& png, const help_details& details = {});
// The package's icon: a Floor Norva display showing a title, `size` px square.
void render_icon(const font& f, int size, const std::filesystem::path& png);

} // namespace layout
