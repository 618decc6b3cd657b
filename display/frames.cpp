/*
 * Turns text into complete SysEx frames, with no state kept between calls. build_for picks the
 * format and hands over to build_legacy or build_v2. Both keep text bytes below 0x80, one by
 * substituting characters and the other by packing, so no text can end the SysEx early.
 */
#include "display/frames.h"

#include "display/text.h"

#include <algorithm>

namespace display {

frame encode7bit(std::string_view text) {
    frame out;
    out.reserve(text.size() + (text.size() + 6) / 7);
    for (std::size_t start = 0; start < text.size(); start += 7) {
        const std::size_t end = std::min(start + 7, text.size());
        std::uint8_t header = 0;
        // Bit 0 of the header belongs to the group's first byte: C3 A9 packs to 03 43 29.
        for (std::size_t k = start; k < end; ++k)
            if (static_cast<std::uint8_t>(text[k]) & 0x80)
                header |= static_cast<std::uint8_t>(1u << (k - start));
        out.push_back(header);
        for (std::size_t k = start; k < end; ++k)
            out.push_back(static_cast<std::uint8_t>(text[k]) & 0x7F);
    }
    return out;
}

frame build_legacy(char prefix, std::string_view text) {
    const std::string safe = ascii_or_question_marks(text);
    frame out;
    out.reserve(safe.size() + 4);
    out.push_back(0xF0);
    // Copied unchecked, so the caller must pass a prefix below 0x80.
    out.push_back(static_cast<std::uint8_t>(prefix));
    out.push_back(0x20);
    out.insert(out.end(), safe.begin(), safe.end());
    out.push_back(0xF7);
    return out;
}

frame build_v2(std::uint8_t prefix, std::string_view text) {
    const frame payload = encode7bit(text);
    frame out(v2_header.begin(), v2_header.end());
    out.reserve(v2_header.size() + payload.size() + 2);
    out.push_back(prefix);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(0xF7);
    return out;
}

frame build_for(bool is_v2, char prefix, std::string_view text, std::string_view fw_latest) {
    // Tested before is_v2, so a V2 display also gets ASCII titles, the empty one included, as
    // legacy frames.
    if (!is_title_prefix(prefix) || is_ascii(text)) return build_legacy(prefix, text);
    if (is_v2) return build_v2(static_cast<std::uint8_t>(prefix), text);
    return build_legacy(prefix, update_notice(fw_latest));
}

std::string update_notice(std::string_view fw_latest) {
    return "UPDATE FIRMWARE TO " + std::string{fw_latest};
}

bool is_title_prefix(char prefix) {
    return prefix == 'a' || prefix == 'b' || prefix == 'c';
}

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<std::uint8_t>(c) < 0x80; });
}

// The size test keeps std::equal from reading past a short message.
bool is_v2_frame(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && std::equal(v2_header.begin(), v2_header.end(), bytes.begin());
}

} // namespace display
