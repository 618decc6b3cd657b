#pragma once
// Reading box text as Max lays it out: words split at white space, UTF-8 read code point by code
// point. Shared by the generator, which sizes boxes, and the layout test, which checks them.
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace patch_text {

inline std::vector<std::string> words(std::string_view text) {
    std::istringstream in{std::string{text}};
    std::vector<std::string> found;
    for (std::string w; in >> w;)
        found.push_back(w);
    return found;
}

// The next code point of UTF-8 text; a broken sequence counts as one character.
inline char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i++]);
    if (byte < 0x80) return byte;
    const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    char32_t cp = byte & (0x3F >> extra);
    for (int k = 0; k < extra && i < text.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return cp;
}

// The lines of text in a box `width` wide: words wrapped greedily, as Max wraps them, by a width
// that `measure` gives for a run of text. A word too wide for the box stands on a line of its own.
template <class Measure>
std::vector<std::string> wrap(std::string_view text, double width, Measure measure) {
    std::vector<std::string> lines;
    std::string line;
    for (const auto& word : words(text)) {
        const auto candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(candidate) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
    }
    lines.push_back(line);
    return lines;
}

} // namespace patch_text
