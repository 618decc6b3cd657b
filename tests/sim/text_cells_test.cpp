// What the drawing makes of text that is no well-formed UTF-8: every such sequence is drawn as '?',
// so a drawing is always UTF-8 a terminal can print, whatever bytes a display was sent.
#include "sim/text_cells.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// True when the text is well-formed UTF-8, checked independently of the code under test: the
// byte ranges of the Unicode standard's table of well-formed sequences.
bool well_formed(const std::string& s) {
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    auto within = [&](std::size_t k, unsigned lo, unsigned hi) {
        return k < s.size() && byte(k) >= lo && byte(k) <= hi;
    };
    while (i < s.size()) {
        const unsigned b = byte(i);
        std::size_t n = 0;
        if (b <= 0x7F)
            n = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            n = within(i + 1, 0x80, 0xBF) ? 2 : 0;
        else if (b == 0xE0)
            n = within(i + 1, 0xA0, 0xBF) && within(i + 2, 0x80, 0xBF) ? 3 : 0;
        else if (b == 0xED)
            n = within(i + 1, 0x80, 0x9F) && within(i + 2, 0x80, 0xBF) ? 3 : 0;
        else if (b >= 0xE1 && b <= 0xEF)
            n = within(i + 1, 0x80, 0xBF) && within(i + 2, 0x80, 0xBF) ? 3 : 0;
        else if (b == 0xF0)
            n = within(i + 1, 0x90, 0xBF) && within(i + 2, 0x80, 0xBF) && within(i + 3, 0x80, 0xBF) ? 4 : 0;
        else if (b >= 0xF1 && b <= 0xF3)
            n = within(i + 1, 0x80, 0xBF) && within(i + 2, 0x80, 0xBF) && within(i + 3, 0x80, 0xBF) ? 4 : 0;
        else if (b == 0xF4)
            n = within(i + 1, 0x80, 0x8F) && within(i + 2, 0x80, 0xBF) && within(i + 3, 0x80, 0xBF) ? 4 : 0;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

struct broken_case {
    const char* what;
    std::string text;
    std::string drawn; // in five columns

    friend void PrintTo(const broken_case& c, std::ostream* os) { *os << c.what; }
};

class broken_utf8 : public testing::TestWithParam<broken_case> {};

TEST_P(broken_utf8, is_drawn_as_question_marks) {
    const auto& c = GetParam();
    const std::string drawn = sim::fit_cells(c.text, 5);
    EXPECT_EQ(drawn, c.drawn) << c.what;
    EXPECT_TRUE(well_formed(drawn)) << c.what;
}

// A complete sequence of a value that is no character is one '?'; the characters around it stay.
INSTANTIATE_TEST_SUITE_P(
    table, broken_utf8,
    testing::Values(broken_case{"overlong NUL",
                                "a\xC0\x80"
                                "b",
                                "a?b  "},
                    broken_case{"overlong slash, two bytes", "\xC1\xAF", "?    "},
                    broken_case{"overlong, three bytes", "\xE0\x80\xAF", "?    "},
                    broken_case{"overlong U+07FF, three bytes",
                                "\xE0\x9F\xBF"
                                "x",
                                "?x   "},
                    broken_case{"overlong, four bytes", "\xF0\x80\x80\xAF", "?    "},
                    broken_case{"overlong U+FFFF, four bytes", "\xF0\x8F\xBF\xBF", "?    "},
                    broken_case{"first high surrogate", "\xED\xA0\x80", "?    "},
                    broken_case{"last low surrogate",
                                "\xED\xBF\xBF"
                                "z",
                                "?z   "},
                    broken_case{"surrogate pair, as CESU", "\xED\xA0\xBD\xED\xB8\x80", "??   "},
                    broken_case{"U+110000", "\xF4\x90\x80\x80", "?    "},
                    broken_case{"lead F5", "\xF5\x80\x80\x80", "?    "},
                    broken_case{"lead F7, the largest", "\xF7\xBF\xBF\xBF", "?    "},
                    broken_case{"lead F8, no such length", "\xF8\x88\x80\x80\x80", "?????"}));

// The edges just inside the ranges are characters and are drawn as they are.
TEST(text_cells, the_edges_of_the_valid_ranges_stay_as_they_are) {
    for (const std::string text : {"\xC2\xA0", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
                                   "\xEF\xBF\xBD", "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"}) {
        EXPECT_EQ(sim::fit_cells(text, 1), text);
    }
}

} // namespace
