// The help patch and the example patcher laid out as Max draws them, with Arial's metrics: no
// clipped text, no overlapping boxes, no cord that misses an outlet or an inlet or runs across a box.
#include "tests/package/patch_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const layout::font& arial() {
    static const layout::font f{NORVA_ARIAL_METRICS_FONT};
    return f;
}

std::vector<std::string> problems_of(const nlohmann::json& file) {
    std::vector<std::string> all;
    for (const auto& p : layout::patchers_of(file))
        for (auto& problem : layout::problems(p, arial()))
            all.push_back(std::move(problem));
    return all;
}

TEST(patch_layout, measures_as_arial_does) {
    // Arial: "i" 455, "m" 1706 and the space 569 units of 2048.
    EXPECT_DOUBLE_EQ(arial().width("i", 2048), 455);
    EXPECT_DOUBLE_EQ(arial().width("m m", 2048), 1706 * 2 + 569);
    EXPECT_EQ(layout::wrap(arial(), "one two three", arial().width("one two", 12), 12),
              (std::vector<std::string>{"one two", "three"}));
}

// Each file is drawn beside the build's package, so that what the test saw can be looked at.
TEST(patch_layout, the_help_patch_and_the_example_patcher_fit_as_max_draws_them) {
    for (const auto& file : {fs::path{NORVA_PACKAGE_DIR} / "help" / "korvane.norva.maxhelp",
                             fs::path{NORVA_PACKAGE_DIR} / "examples" / "korvane.setlist.maxpat"}) {
        SCOPED_TRACE(file.string());
        const auto json = layout::read_patch_file(file);
        EXPECT_THAT(problems_of(json), IsEmpty());

        const auto patchers = layout::patchers_of(json);
        const fs::path drawn = fs::path{NORVA_LAYOUT_RENDER_DIR} / file.stem();
        fs::create_directories(drawn.parent_path());
        for (std::size_t i = 0; i < patchers.size(); ++i) {
            const auto png = drawn.string() + "-" + std::to_string(i) + ".png";
            layout::render_png(patchers[i], arial(), {}, 0, png);
            EXPECT_GT(fs::file_size(png), 1000u) << png;
        }
    }
}

TEST(patch_layout, finds_each_clipped_box_overlap_and_stray_cord_of_a_broken_patch) {
    const auto found = problems_of(layout::read_patch_file(NORVA_LAYOUT_FIXTURES "/broken_layout.maxpat"));
    const auto one = [](const char* a, const char* b) { return Contains(AllOf(HasSubstr(a), HasSubstr(b))); };
    EXPECT_THAT(found, one("obj-1", "wider than")); // the message box is narrower than its first word,
    EXPECT_THAT(found, one("obj-1", "2 line"));     // and its text would need two lines
    EXPECT_THAT(found, one("obj-2", "clipped"));    // the comment needs two lines in a one-line box
    EXPECT_THAT(found, one("obj-3", "overlaps"));   // the print box lies over the object
    EXPECT_THAT(found, one("obj-5:0 -> obj-3:0", "runs across obj-2")); // the bang's cord cuts the comment
    EXPECT_THAT(found, one("obj-3:3", "no outlet"));
    EXPECT_THAT(found, one("obj-4:1", "no inlet"));
    EXPECT_THAT(found, one("obj-9", "does not hold"));
    EXPECT_EQ(found.size(), 8u) << ::testing::PrintToString(found);
}

TEST(patch_layout, finds_a_box_of_the_help_patch_moved_onto_another_or_narrowed) {
    auto json = layout::read_patch_file(fs::path{NORVA_PACKAGE_DIR} / "help" / "korvane.norva.maxhelp");
    auto& basic = json["patcher"]["boxes"][0]["box"]["patcher"]["boxes"];
    ASSERT_GE(basic.size(), 4u);
    // The third box moved onto the fourth, and the fourth cut to half its width.
    basic[2]["box"]["patching_rect"][0] = basic[3]["box"]["patching_rect"][0];
    basic[2]["box"]["patching_rect"][1] = basic[3]["box"]["patching_rect"][1];
    basic[3]["box"]["patching_rect"][2] = basic[3]["box"]["patching_rect"][2].get<double>() / 2;
    const auto found = problems_of(json);
    EXPECT_THAT(found, Contains(HasSubstr("overlaps")));
    EXPECT_THAT(found,
                Contains(AllOf(HasSubstr(basic[3]["box"]["id"].get<std::string>()), HasSubstr("clipped"))));
}

} // namespace
