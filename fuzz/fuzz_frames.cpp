// Any text: a legacy frame never carries a byte of 0x80 or above between F0 and F7, and a V2
// frame's payload unpacks back to exactly the text.
#include "display/frames.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string unpack7bit(const display::frame& frame, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to;) {
        const std::uint8_t header = frame[i++];
        for (int k = 0; k < 7 && i < to; ++k, ++i)
            text += static_cast<char>(frame[i] | ((header >> k) & 1 ? 0x80 : 0));
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text{reinterpret_cast<const char*>(data), size};

    const auto legacy = display::build_legacy('l', text);
    if (legacy.size() < 4 || legacy.front() != 0xF0 || legacy.back() != 0xF7) std::abort();
    for (std::size_t i = 1; i + 1 < legacy.size(); ++i)
        if (legacy[i] >= 0x80) std::abort();

    const auto v2 = display::build_v2('b', text);
    if (v2.size() != 7 + size + (size + 6) / 7 || v2.back() != 0xF7) std::abort();
    for (std::size_t i = 1; i + 1 < v2.size(); ++i)
        if (v2[i] >= 0x80) std::abort();
    if (unpack7bit(v2, 6, v2.size() - 1) != text) std::abort();

    for (const bool is_v2 : {false, true}) {
        const auto chosen = display::build_for(is_v2, 'a', text, "2.0.1");
        for (std::size_t i = 1; i + 1 < chosen.size(); ++i)
            if (chosen[i] >= 0x80) std::abort();
    }
    return 0;
}
