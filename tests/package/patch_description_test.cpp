// norva-patch's descriptions: rows of boxes sized to their text, tabs, cords, and a clear error
// with its line for each mistake.
#include "patch_description.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace {

using ::testing::HasSubstr;

// As plain json, which compares with json literals.
nlohmann::json patch_of(const std::string& description) {
    std::istringstream in{description};
    // Dumping and parsing again gives a plain nlohmann::json, whatever json type to_max_json
    // returns. The name "test.patch" is the prefix that the mistakes test expects before each line
    // number.
    return nlohmann::json::parse(patchgen::to_max_json(patchgen::parse_description(in, "test.patch")).dump());
}

TEST(patch_description, a_row_sets_boxes_side_by_side_as_wide_as_their_text) {
    const auto file = patch_of("row 40\n"
                               "message a : bang\n"
                               "object b : korvane.norva\n"
                               "comment - w100 : a comment long enough to take three lines here\n"
                               "connect a b\n"
                               "connect b:1 a:1\n");
    const auto& boxes = file.at("patcher").at("boxes");
    // An ASSERT, as the indexing below would be undefined on a const array with fewer boxes.
    ASSERT_EQ(boxes.size(), 3u);
    const auto& a = boxes[0]["box"];
    const auto& b = boxes[1]["box"];
    const auto& c = boxes[2]["box"];
    // 4 px inset each side and 2 px to spare around the text's width, rounded up.
    EXPECT_EQ(a["patching_rect"],
              nlohmann::json({20.0, 40.0, std::ceil(patchgen::text_width("bang", 12) + 10), 22.0}));
    // The row places b 10 px after a's right edge. No X was given, so the row starts at 20.
    EXPECT_EQ(b["patching_rect"][0], 20 + a["patching_rect"][2].get<double>() + 10);
    EXPECT_EQ(b["numinlets"], 1);
    // The description gives no port counts for korvane.norva; the parser must supply one inlet and
    // three outlets itself.
    EXPECT_EQ(b["outlettype"].size(), 3u);
    EXPECT_EQ(c["patching_rect"][2], 100.0);
    // w100 fixes the width, so the text has to wrap and the height follows from the line count: 3
    // * 12 * 1.4 + 4 = 54.4, rounded up to 55.
    EXPECT_EQ(c["linecount"], 3);
    EXPECT_EQ(c["patching_rect"][3], std::ceil(3 * 12 * 1.4 + 4));

    const auto& lines = file.at("patcher").at("lines");
    ASSERT_EQ(lines.size(), 2u);
    // "connect a b" names no ports, so both ends fall back to 0. In the second cord, ":1" on the
    // destination picks a's second inlet.
    EXPECT_EQ(lines[0]["patchline"]["source"], nlohmann::json({a["id"], 0}));
    EXPECT_EQ(lines[1]["patchline"]["destination"], nlohmann::json({a["id"], 1}));
}

TEST(patch_description, tabs_become_subpatchers_shown_on_tabs_each_with_the_header) {
    const auto file = patch_of("window 500\n"
                               "header name : what it does\n"
                               "tab basic\n"
                               "message m : bang\n"
                               "tab ?\n"
                               "comment - : see the reference\n");
    const auto& main = file.at("patcher");
    EXPECT_EQ(main["showontab"], 0);
    // The main patcher holds one box per tab and nothing else; the header's boxes must land inside
    // the tabs.
    ASSERT_EQ(main["boxes"].size(), 2u);
    // Three boxes in each tab: the header's name, the header's description, then the tab's own
    // box. The header lines come before the first tab, yet are repeated in both.
    for (const auto& [i, name, boxes] : {std::tuple{0, "p basic", 3u}, std::tuple{1, "p ?", 3u}}) {
        const auto& tab = main["boxes"][i]["box"];
        EXPECT_EQ(tab["text"], name);
        EXPECT_EQ(tab["patcher"]["showontab"], 1);
        EXPECT_EQ(tab["patcher"]["rect"][2], 500.0);
        ASSERT_EQ(tab["patcher"]["boxes"].size(), boxes);
        EXPECT_EQ(tab["patcher"]["boxes"][0]["box"]["text"], "name");
        EXPECT_EQ(tab["patcher"]["boxes"][1]["box"]["text"], "what it does");
    }
    // "?" cannot simply be reused as the variable name, so this tab is expected under the fixed
    // name "q_tab".
    EXPECT_EQ(main["boxes"][1]["box"]["varname"], "q_tab");
}

// Max's help header: helpdetails.js across the first tab, helpname.js on the others, both
// given the object's name; the rows begin below it.
TEST(patch_description, a_help_header_is_the_jsui_of_maxs_help_patches_on_every_tab) {
    const auto file = patch_of("window 500\n"
                               "help korvane.norva\n"
                               "tab basic\n"
                               "message m : bang\n"
                               "tab ?\n"
                               "attrui pace : pace\n");
    const auto& main = file.at("patcher");
    // The first header spans the window less 10 px on each side, 500 - 20 = 480. The other is as
    // wide as the name at 28 px plus 40, rounded up.
    for (const auto& [i, script, width, height] :
         {std::tuple{0, "helpdetails.js", 480.0, 125.0},
          std::tuple{1, "helpname.js", std::ceil(patchgen::text_width("korvane.norva", 28) + 40), 57.6}}) {
        const auto& boxes = main["boxes"][i]["box"]["patcher"]["boxes"];
        ASSERT_EQ(boxes.size(), 2u);
        const auto& header = boxes[0]["box"];
        EXPECT_EQ(header["maxclass"], "jsui");
        EXPECT_EQ(header["filename"], script);
        // json::array is spelled out because a braced list of one string may be read as the string
        // itself, depending on the compiler.
        EXPECT_EQ(header["jsarguments"], nlohmann::json::array({"korvane.norva"}));
        EXPECT_EQ(header["patching_rect"], nlohmann::json({10.0, 10.0, width, height}));
        // The first row starts 15 px below the header: at 10 + 125 + 15 = 150 on the first tab, at
        // 82.6 on the second.
        EXPECT_EQ(boxes[1]["box"]["patching_rect"][1], 10 + height + 15);
    }
    const auto& attrui = main["boxes"][1]["box"]["patcher"]["boxes"][1]["box"];
    EXPECT_EQ(attrui["attr"], "pace");
    // An attrui names its attribute in "attr"; patch_layout reads its text from there too.
    EXPECT_FALSE(attrui.contains("text"));
}

// Each description holds one mistake, and the number after "test.patch:" is the line, counted from
// 1, on which it shows. The last case also proves that box names belong to one patcher: a exists
// in the first tab, but a cord in the second cannot reach it.
TEST(patch_description, a_mistake_is_named_with_its_line) {
    const struct {
        const char* description;
        const char* error;
    } cases[] = {
        {"row 10\nbox a : bang\n", "test.patch:2: unknown kind of box \"box\""},
        {"object a : metro 100\n", "test.patch:1: no inlets and outlets known for the object \"metro 100\""},
        {"message a : x\nmessage a : y\n", "test.patch:2: a box is already named a"},
        {"message a : x\nconnect a b\n", "test.patch:2: no box named b in this patcher"},
        {"message a @10 : x\n", "test.patch:1: expected @X,Y, not @10"},
        {"message a @x,10 : x\n", "test.patch:1: \"x\" is no number"},
        {"row\n", "test.patch:1: expected row Y [X]"},
        {"help\n", "test.patch:1: expected help OBJECT"},
        {"message a : x\ntab basic\n", "test.patch:2: tabs must come before any box of the main patcher"},
        {"tab basic\nmessage a : x\ntab other\nconnect a a\n",
         "test.patch:4: no box named a in this patcher"},
    };
    for (const auto& c : cases) {
        try {
            patch_of(c.description);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.description;
        } catch (const std::runtime_error& e) {
            // A substring match lets the message go on after the expected part. An exception that
            // is not a runtime_error escapes this handler and fails the whole test.
            EXPECT_THAT(e.what(), HasSubstr(c.error)) << c.description;
        }
    }
}

} // namespace
