// The gap after each kind of message, as a table over messages, firmware and settings.
#include "display/frames.h"
#include "display/pacing.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

using devices::firmware_version;
using display::frame;
using display::pacing_settings;

const frame identity_request = support::hex("F0 7E 7F 06 01 F7");
frame legacy_of(std::size_t bytes) {
    return display::build_legacy('b', std::string(bytes - 4, 'X'));
}
// The frame is longer than the text by one byte per group of seven begun, plus 7: 20 bytes of text
// give 20 + 3 + 7 = 30.
frame v2_of_text(std::size_t text_bytes) {
    return display::build_v2('b', std::string(text_bytes, '\xE9'));
}

// Changes only the base in milliseconds and the tenths of a millisecond per byte; the V2 settings
// keep their defaults.
pacing_settings with(std::int32_t pace, std::int32_t pace_byte) {
    pacing_settings s;
    s.pace = pace;
    s.pace_byte = pace_byte;
    return s;
}

// An empty optional is a device that is gone from the list, a default firmware_version one that is
// listed without a version. Both get the slow gap after a V2 frame.
struct gap_case {
    const char* what;
    frame message;
    std::optional<firmware_version> firmware;
    pacing_settings settings;
    std::int32_t gap;
};

TEST(pacing, gap_after_each_message) {
    const firmware_version fast{1, 9, 4};
    // 1.9.4 and later take the fast gap, except 2.0.0; 1.10.0 shows that the parts compare as
    // numbers, not as text. The header decides what counts as V2, however the bytes were made.
    // With pace 10 and -5 tenths per byte, 25 bytes give -12.5, cut to -12, and 10 - 12 = -2;
    // rounding down would give -3.
    const gap_case cases[] = {
        {"identity request", identity_request, fast, {}, 13},
        {"legacy frame of 24 bytes", legacy_of(24), fast, {}, 22},
        {"legacy frame of 25 bytes, half a ms truncated", legacy_of(25), fast, {}, 22},
        {"legacy frame to a display without firmware", legacy_of(24), firmware_version{}, {}, 22},
        {"v2 of 30 bytes on the fixed path", v2_of_text(20), fast, {}, 25},
        {"v2 of 15 bytes on the fixed path, floor", v2_of_text(7), fast, {}, 20},
        {"v2 on 1.9.3", v2_of_text(7), firmware_version{1, 9, 3}, {}, 250},
        {"v2 on 2.0.0", v2_of_text(7), firmware_version{2, 0, 0}, {}, 250},
        {"v2 without firmware", v2_of_text(7), firmware_version{}, {}, 250},
        {"v2 to a device no longer listed", v2_of_text(7), std::nullopt, {}, 250},
        {"v2 on 1.10.0", v2_of_text(7), firmware_version{1, 10, 0}, {}, 20},
        {"v2 on 2.0.1", v2_of_text(20), firmware_version{2, 0, 1}, {}, 25},
        {"v2 on 3.0.0", v2_of_text(7), firmware_version{3, 0, 0}, {}, 20},
        {"raw bytes with the v2 header", support::hex("F0 00 5A 1E 01 F7"), fast, {}, 20},
        {"raw bytes with the v2 header, old path",
         support::hex("F0 00 5A 1E 01 F7"),
         firmware_version{1, 9, 2},
         {},
         250},
        {"five bytes are not a v2 frame", support::hex("F0 00 5A 1E 01"), std::nullopt, {}, 12},
        {"no pace at all", legacy_of(24), fast, with(0, 0), 0},
        {"negative pace passes through", identity_request, fast, with(-5, 0), -5},
        {"negative per-byte part truncates toward zero", legacy_of(25), fast, with(10, -5), -2},
        {"saturates instead of overflowing", legacy_of(24), fast,
         with(std::numeric_limits<std::int32_t>::max(), 10), std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(display::gap_after(c.message, c.firmware, c.settings), c.gap) << c.what;
}

TEST(pacing, threshold_and_slow_gap_follow_the_settings) {
    // Raising the threshold to 2.1.0 makes 2.0.5 slow, though it is fast by default. 2.1.0 itself
    // is fast, so the threshold is inclusive, and its 15-byte frame would need only 17 ms, so the
    // floor of 40 decides.
    pacing_settings s;
    s.fastrx_fw = {2, 1, 0};
    s.pace_cjk = 300;
    s.pace_cjk_fast = 40;
    EXPECT_EQ(display::gap_after(v2_of_text(7), firmware_version{2, 0, 5}, s), 300);
    EXPECT_EQ(display::gap_after(v2_of_text(7), firmware_version{2, 1, 0}, s), 40);
    EXPECT_EQ(display::gap_after(v2_of_text(7), firmware_version{2, 0, 0}, s), 300);
}

} // namespace
