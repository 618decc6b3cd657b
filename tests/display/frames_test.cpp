// Frame bytes, checked byte for byte against hand-encoded frames.
#include "display/frames.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using display::frame;
using support::hex;

// Takes the bytes as they are, with no check or conversion, so it can also carry UTF-8 and stray
// bytes.
frame ascii(std::string_view text) {
    return frame(text.begin(), text.end());
}

// Joins the parts in the order given, so an expected frame can mix hex for the framing with
// readable text: F0 61 20, then the notice, then F7.
frame concat(std::initializer_list<frame> parts) {
    frame out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Both frames are built while the table is filled, so a builder that throws ends the whole test
// before any row is compared.
struct frame_case {
    const char* what;
    frame built;
    frame expected;
};

// A legacy frame is F0, the prefix, a space, the text and F7; a V2 frame is F0 00 5A 1E 01, the
// prefix, the packed text and F7. Packing puts a byte of top bits before each group of up to seven
// bytes, the lowest bit for the first byte. In CAFé only bytes 3 and 4 (C3 A9) have the top bit
// set, so the leading byte is 08 + 10 = 18 and they follow as 43 29.
TEST(frames, worked_examples_come_out_byte_for_byte) {
    const frame_case cases[] = {
        {"legacy HELLO", display::build_legacy('b', "HELLO"), hex("F0 62 20 48 45 4C 4C 4F F7")},
        {"legacy r 1", display::build_legacy('r', "1"), hex("F0 72 20 31 F7")},
        {"v2 CAFé", display::build_v2('b', "CAF\xC3\xA9"), hex("F0 00 5A 1E 01 62 18 43 41 46 43 29 F7")},
        {"v2 東京", display::build_v2('a', "東京"), hex("F0 00 5A 1E 01 61 3F 66 1D 31 64 3A 2C F7")},
        {"notice for a legacy display", display::build_for(false, 'a', "東京", "2.0.1"),
         concat({hex("F0 61 20"), ascii("UPDATE FIRMWARE TO 2.0.1"), hex("F7")})},
        {"packing, top bits of a full group and one more",
         display::encode7bit("\x80\x81\x82\x83\x84\x85\x86\xFF"), hex("7F 00 01 02 03 04 05 06 01 7F")},
        {"empty legacy", display::build_legacy('t', ""), hex("F0 74 20 F7")},
        {"empty v2", display::build_v2('b', ""), hex("F0 00 5A 1E 01 62 F7")},
        {"empty packing", display::encode7bit(""), frame{}},
        // A four-byte character cut across two groups is packed like any other bytes.
        {"four-byte character across groups", display::encode7bit("abcde\xF0\x9F\x98\x80x"),
         hex("60 61 62 63 64 65 70 1F 03 18 00 78")},
    };
    // Compared as hex text, so a mismatch prints readable bytes.
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.built), hex(c.expected)) << c.what;
}

TEST(frames, payload_lengths_at_group_boundaries) {
    // The payload is n plus one byte for each group begun, without padding: 14 bytes fill two
    // groups and give 16, 15 begin a third and give 18.
    const std::pair<std::size_t, std::size_t> cases[] = {{6, 7},   {7, 8},   {8, 10},
                                                         {13, 15}, {14, 16}, {15, 18}};
    for (const auto& [n, payload] : cases) {
        const std::string text(n, '\xE9');
        EXPECT_EQ(display::encode7bit(text).size(), payload) << n << " bytes";
        // The 7 is what surrounds the payload: five header bytes, the prefix and the closing F7.
        EXPECT_EQ(display::build_v2('b', text).size(), 7 + payload) << n << " bytes";
    }
}

TEST(frames, build_for_chooses_by_prefix_text_and_firmware) {
    const std::string cafe = "CAF\xC3\xA9";
    // Rows that expect another builder's result pin only which path is taken; the bytes are pinned
    // by the tests that spell them out. The control characters need an explicit length, because
    // the text begins with a NUL.
    const frame_case cases[] = {
        {"ascii title to a v2 display goes legacy", display::build_for(true, 'b', "HELLO", "2.0.1"),
         display::build_legacy('b', "HELLO")},
        {"empty title to a v2 display goes legacy", display::build_for(true, 'c', "", "2.0.1"),
         hex("F0 63 20 F7")},
        {"one non-ascii byte makes the whole title v2", display::build_for(true, 'b', cafe, "2.0.1"),
         display::build_v2('b', cafe)},
        {"non-ascii title to a legacy display is the notice", display::build_for(false, 'c', cafe, "2.0.1"),
         display::build_legacy('c', "UPDATE FIRMWARE TO 2.0.1")},
        {"the notice names fw_latest", display::build_for(false, 'b', cafe, "3.1.4"),
         display::build_legacy('b', "UPDATE FIRMWARE TO 3.1.4")},
        {"empty fw_latest keeps the trailing space", display::build_for(false, 'a', cafe, ""),
         concat({hex("F0 61 20"), ascii("UPDATE FIRMWARE TO "), hex("F7")})},
        {"other prefixes stay legacy even on v2", display::build_for(true, 'l', cafe, "2.0.1"),
         display::build_legacy('l', cafe)},
        {"ascii control characters pass unchanged",
         display::build_for(false, 'b', std::string_view("\x00\x1F\x7F", 3), "2.0.1"),
         hex("F0 62 20 00 1F 7F F7")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.built), hex(c.expected)) << c.what;
}

// A byte of 0x80 or above inside a SysEx frame would end or restart the message on the wire, so
// legacy frames carry one '?' per such character instead.
TEST(frames, legacy_text_has_one_question_mark_per_non_ascii_character) {
    // A valid character gives one mark, and so does one cut short: E6 9D are two bytes but one
    // '?'. Bytes that cannot belong to a valid character count singly, so C0 AF gives two. The
    // hyphen in "A\x80-B" also ends the escape, which would otherwise swallow the B.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Caf\xC3\xA9", "Caf?"},                              // Latin, two bytes
        {"\xC3\x87-a", "?-a"},                                // at the start
        {"東京", "??"},                                       // CJK, three bytes each
        {"\xF0\x9F\x98\x80!", "?!"},                          // four bytes, beyond the BMP
        {{"\x00\x01\x1F\x7F~", 5}, {"\x00\x01\x1F\x7F~", 5}}, // ASCII untouched
        {"A\x80-B", "A?-B"},                                  // stray continuation byte
        {"\xFF\xFE", "??"},                                   // never valid in UTF-8
        {"\xE6\x9D-", "?-"},                                  // character cut short
        {"\xC3\xC3\xA9", "??"},       // a lead without its continuation, then a whole one
        {"\xC3\xA9\xA9", "??"},       // one continuation too many
        {"\xC0\xAF", "??"},           // overlong form: two stray bytes
        {"\xED\xA0\x80", "???"},      // surrogate: three stray bytes
        {"\xF4\x90\x80\x80", "????"}, // above U+10FFFF
    };
    for (const auto& [text, shown] : cases) {
        const frame built = display::build_legacy('l', text);
        EXPECT_EQ(hex(built), hex(concat({hex("F0 6C 20"), ascii(shown), hex("F7")}))) << hex(ascii(text));
    }
}

TEST(frames, v2_frames_are_recognised_by_their_first_five_bytes) {
    EXPECT_TRUE(display::is_v2_frame(display::build_v2('b', "")));
    EXPECT_TRUE(display::is_v2_frame(hex("F0 00 5A 1E 01 F7")));
    // The header alone is one byte too short. A sixth must follow, though it need not be a prefix,
    // as the F7 above shows.
    EXPECT_FALSE(display::is_v2_frame(hex("F0 00 5A 1E 01")));
    EXPECT_FALSE(display::is_v2_frame(hex("F0 00 5A 1E 02 62 F7")));
    EXPECT_FALSE(display::is_v2_frame(display::build_legacy('b', "HELLO")));
}

} // namespace
