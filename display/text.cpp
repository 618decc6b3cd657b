#include "display/text.h"

#include <cstddef>
#include <cstdint>

namespace display {
namespace {

struct lead_rule {
    std::size_t length;       // bytes of the whole character
    std::uint8_t second_low;  // allowed range of the first continuation byte, which rules out
    std::uint8_t second_high; // overlong forms, surrogates and values above U+10FFFF
};

// Only C2..F4 start a well-formed character; anything else of 0x80 and above stands alone.
bool lead_of(std::uint8_t b, lead_rule& rule) {
    if (b >= 0xC2 && b <= 0xDF)
        rule = {2, 0x80, 0xBF};
    else if (b == 0xE0)
        rule = {3, 0xA0, 0xBF};
    else if (b == 0xED)
        rule = {3, 0x80, 0x9F};
    else if (b >= 0xE1 && b <= 0xEF)
        rule = {3, 0x80, 0xBF};
    else if (b == 0xF0)
        rule = {4, 0x90, 0xBF};
    else if (b >= 0xF1 && b <= 0xF3)
        rule = {4, 0x80, 0xBF};
    else if (b == 0xF4)
        rule = {4, 0x80, 0x8F};
    else
        return false;
    return true;
}

bool is_continuation(std::uint8_t b) {
    return b >= 0x80 && b <= 0xBF;
}

} // namespace

std::string ascii_or_question_marks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        out += '?';
        ++i;
        lead_rule rule{};
        if (!lead_of(b, rule)) continue;
        // Swallow the continuation bytes that belong to this character, and no more.
        for (std::size_t k = 1; k < rule.length && i < text.size(); ++k) {
            const auto c = static_cast<std::uint8_t>(text[i]);
            const bool fits = k == 1 ? (c >= rule.second_low && c <= rule.second_high) : is_continuation(c);
            if (!fits) break;
            ++i;
        }
    }
    return out;
}

std::string upper_ascii(std::string_view text) {
    std::string out{text};
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
    return out;
}

} // namespace display
