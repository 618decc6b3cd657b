/*
 * Turns bytes into spaced hex text and back, keeping no state between calls, so that whatever the
 * first function writes the second reads back as the same bytes.
 */
#include "sim/hex.h"

#include <algorithm>

namespace sim {

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const auto b : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 0x0F];
    }
    return text;
}

std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // The last token has no blank after it: find then gives npos, which min cuts down to the
        // text's length.
        const auto end = std::min(text.find(' ', i), text.size());
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoul(std::string{text.substr(i, end - i)}, nullptr, 16)));
        i = end;
    }
    return bytes;
}

} // namespace sim
