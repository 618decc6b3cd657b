/*
 * Turns UTF-8 into a list of drawable pieces, each with its column count, and measures or fits
 * text from that list. Both public functions go through the same splitter, so a width measured
 * here agrees with what the fitting draws. Bad input never fails: it becomes a one-column '?'.
 */
#include "sim/text_cells.h"

#include <vector>

namespace sim {
namespace {

struct glyph {
    std::string text; // what to draw
    std::size_t width;
};

bool in(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

std::size_t columns_of(char32_t c) {
    // A joiner adds nothing, but the characters around it still count singly: U+1F468 U+200D
    // U+1F469 comes to 4 columns.
    if (in(c, 0x0300, 0x036F) || in(c, 0x1AB0, 0x1AFF) || in(c, 0x1DC0, 0x1DFF) || in(c, 0x20D0, 0x20FF) ||
        in(c, 0xFE20, 0xFE2F) || c == 0x200B || c == 0x200D)
        return 0;
    if (in(c, 0x1100, 0x115F) || in(c, 0x2E80, 0xA4CF) || in(c, 0xAC00, 0xD7A3) || in(c, 0xF900, 0xFAFF) ||
        in(c, 0xFE30, 0xFE4F) || in(c, 0xFF00, 0xFF60) || in(c, 0xFFE0, 0xFFE6) || in(c, 0x1F300, 0x1F64F) ||
        in(c, 0x1F900, 0x1F9FF) || in(c, 0x20000, 0x3FFFD))
        return 2;
    return 1;
}

// Well-formed UTF-8 encodes each code point in its shortest form, never a surrogate, and nothing
// past U+10FFFF: anything else is not text a terminal can be handed.
bool is_scalar_value(char32_t c, std::size_t length) {
    // Indexed by sequence length. The bytes C0 AF decode to 0x2F, below the 0x80 that two bytes
    // must reach, so they are rejected.
    constexpr char32_t shortest_from[] = {0, 0, 0x80, 0x800, 0x10000};
    return c >= shortest_from[length] && !in(c, 0xD800, 0xDFFF) && c <= 0x10FFFF;
}

// Splits the text into drawable characters.
std::vector<glyph> glyphs_of(std::string_view s) {
    std::vector<glyph> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        bool ok = length > 0 && i + length <= s.size();
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Testing ok first keeps a length of 0 out of the table lookup.
        if (!ok || !is_scalar_value(c, length) || c < 0x20 || c == 0x7F || in(c, 0x80, 0x9F)) {
            out.push_back({"?", 1});
            // A complete but forbidden sequence gives one '?'. A broken one skips only its first
            // byte, so a valid character right after it survives.
            i += ok ? length : 1;
        } else {
            out.push_back({std::string{s.substr(i, length)}, columns_of(c)});
            i += length;
        }
    }
    return out;
}

} // namespace

std::size_t cell_width(std::string_view utf8) {
    std::size_t width = 0;
    for (const auto& g : glyphs_of(utf8))
        width += g.width;
    return width;
}

std::string fit_cells(std::string_view utf8, std::size_t width) {
    const auto glyphs = glyphs_of(utf8);
    std::size_t total = 0;
    for (const auto& g : glyphs)
        total += g.width;
    const bool cut = total > width;
    // Three wide characters in 4 columns leave room for 1, so none fits: the result is "..." and
    // one blank.
    const std::size_t room = cut ? (width >= 3 ? width - 3 : 0) : width;
    std::string out;
    std::size_t used = 0;
    for (const auto& g : glyphs) {
        if (used + g.width > room) break;
        out += g.text;
        used += g.width;
    }
    if (cut) {
        const std::string dots = std::string("...").substr(0, width - used < 3 ? width - used : 3);
        out += dots;
        used += dots.size();
    }
    // used never exceeds width, so the subtraction cannot wrap.
    out.append(width - used, ' ');
    return out;
}

} // namespace sim
