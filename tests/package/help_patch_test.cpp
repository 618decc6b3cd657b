// The help patch as Max opens it: tabs, every message of the object in a message box that reaches
// it, and every message of the status outlet shown in a box the user can read.
#include "apps/norva-package/page_notes.h"
#include "tests/package/patch_graph.h"
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace patch_test;

// Checks the help patch file against the live object and the package's notes. load_help_patch
// reads the JSON, and patch_graph turns it into nodes and cords that the tests follow from box to
// box. One test covers the layout of tabs and boxes, one goes from the message boxes to the
// korvane.norva box, and one goes from that box's status outlet to the boxes that display its
// messages.
json load_help_patch() {
    std::ifstream in{NORVA_HELP_PATCH};
    // Without this check a wrong path would show up as a JSON parse error that does not name the
    // file.
    if (!in) throw std::runtime_error{"cannot open " NORVA_HELP_PATCH};
    return json::parse(in);
}

TEST(help_patch, opens_in_tabs_as_maxs_own_help_patches_do) {
    const auto file = load_help_patch();
    const auto& main = file.at("patcher");
    for (const char* key : {"fileversion", "appversion", "rect", "boxes", "lines"})
        EXPECT_TRUE(main.contains(key)) << key;
    EXPECT_EQ(main.value("showontab", -1), 0);

    std::vector<std::string> tabs;
    for (const auto& b : main.at("boxes")) {
        const auto& box = b.at("box");
        const auto w = words(box.value("text", ""));
        ASSERT_EQ(w.size(), 2u) << box.dump();
        EXPECT_EQ(w[0], "p");
        ASSERT_TRUE(box.contains("patcher")) << w[1];
        EXPECT_EQ(box.at("patcher").value("showontab", 0), 1) << w[1];
        EXPECT_EQ(box.at("patcher").at("rect").size(), 4u);
        tabs.push_back(w[1]);
    }
    ASSERT_FALSE(tabs.empty());
    EXPECT_EQ(tabs.front(), "basic");
    EXPECT_EQ(tabs.back(), "?");

    // Max's header on every tab: the details on the first, the name on the others.
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const auto& boxes = main.at("boxes").at(i).at("box").at("patcher").at("boxes");
        std::vector<std::string> scripts;
        for (const auto& b : boxes)
            if (b.at("box").at("maxclass") == "jsui") {
                EXPECT_EQ(b.at("box").at("jsarguments"), json::array({"korvane.norva"})) << tabs[i];
                scripts.push_back(b.at("box").at("filename"));
            }
        EXPECT_EQ(scripts, std::vector<std::string>{i == 0 ? "helpdetails.js" : "helpname.js"}) << tabs[i];
    }

    const patch_graph g{file};
    std::set<std::string> ids;
    for (const auto& [key, n] : g.nodes) {
        const auto& box = *n.box;
        EXPECT_TRUE(ids.insert(box.at("id").get<std::string>()).second) << "two boxes are " << key;
        for (const char* k : {"maxclass", "numinlets", "numoutlets", "outlettype", "patching_rect"})
            EXPECT_TRUE(box.contains(k)) << key << " lacks " << k;
        EXPECT_EQ(box.value("outlettype", json::array()).size(), box.value("numoutlets", -1)) << key;
        if (const auto c = box.value("maxclass", ""); c == "newobj" || c == "message" || c == "comment") {
            EXPECT_TRUE(box.contains("text") && box.at("text").is_string()) << key;
        }
    }
}

TEST(help_patch, shows_every_message_of_the_object_in_a_message_box_that_reaches_it) {
    support::rig_fixture f;
    const auto& obj = f.obj();
    const patch_graph g{load_help_patch()};
    const auto norva = the_norva_box(g);
    EXPECT_EQ(g.nodes.at(norva).box->at("numinlets"), obj.inlets().size());
    EXPECT_EQ(g.nodes.at(norva).box->at("numoutlets"), obj.outlets().size());

    std::set<std::string> shown;
    for (const auto& key : g.keys_where([](const json& b) { return b.at("maxclass") == "message"; })) {
        const auto selector = first_word(*g.nodes.at(key).box);
        // A display, one for a menu, one that opens another help patch or a web page.
        if (selector.empty() || selector == "clear" || selector == "help" || selector == ";") continue;
        EXPECT_TRUE(obj.find_message(selector) || obj.find_attribute(selector))
            << key << ": \"" << selector << "\" is no message or attribute of korvane.norva";
        EXPECT_TRUE(g.reached_unchanged(key).count(norva))
            << key << " (" << selector << ") does not reach the object as it is";
        shown.insert(selector);
    }
    ASSERT_EQ(obj.messages().size(), 29u);
    for (const auto* m : obj.messages())
        EXPECT_TRUE(shown.count(m->name())) << "no message box sends " << m->name();

    // Each attribute in an attrui of its own.
    std::map<std::string, int> attruis;
    for (const auto& key : g.keys_where([](const json& b) { return b.at("maxclass") == "attrui"; })) {
        const auto attr = g.nodes.at(key).box->at("attr").get<std::string>();
        EXPECT_TRUE(obj.find_attribute(attr)) << key << ": no attribute " << attr;
        EXPECT_EQ(g.nodes.at(key).patcher, "attributes") << key;
        // Cabled straight in: an attrui reads the attributes and values of the box it is wired to.
        EXPECT_TRUE(g.has_cord_into(key, norva, 0))
            << "the attrui of " << attr << " is not wired to the object";
        ++attruis[attr];
    }
    for (const auto* a : obj.attributes())
        EXPECT_EQ(attruis[a->name()], 1) << "attruis for " << a->name();
}

// What a click on the basic tab finds is shown on the basic tab: the counts, and the last display
// that took its connect handshake.
TEST(help_patch, the_basic_tab_shows_the_counts_and_the_last_connected_display) {
    const patch_graph g{load_help_patch()};
    const auto from_status = g.reached(the_norva_box(g), 1);
    std::vector<std::string> counts;
    bool connected = false;
    for (const auto& key : from_status) {
        const auto& box = *g.nodes.at(key).box;
        if (g.nodes.at(key).patcher != "basic" || first_word(box) != "route") continue;
        const auto w = words(box.at("text"));
        for (std::size_t i = 1; i < w.size(); ++i)
            for (const auto& shown : g.reached(key, static_cast<int>(i) - 1)) {
                const auto& target = *g.nodes.at(shown).box;
                if (target.at("maxclass") == "number" && g.has_cord_into(key, shown, 0))
                    counts.push_back(w[i]);
                if (w[i] == "connected" && target.at("maxclass") == "message" &&
                    g.has_cord_into(key, shown, 1))
                    connected = true;
            }
    }
    EXPECT_THAT(counts,
                ::testing::ElementsAre("norva_count", "zumi_count", "varnel_duo_count", "pellan_count"));
    EXPECT_TRUE(connected) << "no message box on the basic tab shows connected";
}

// The see-also objects open their help patches, as the reference page lists them and midiinfo.
TEST(help_patch, the_question_tab_opens_the_help_of_the_objects_to_compare) {
    const patch_graph g{load_help_patch()};
    std::vector<std::string> opened;
    for (const auto& key : g.keys_where([](const json& b) { return b.at("maxclass") == "message"; })) {
        const auto w = words(g.nodes.at(key).box->at("text"));
        if (w.size() != 2 || w[0] != "help") continue;
        EXPECT_EQ(g.nodes.at(key).patcher, "?") << key;
        for (const auto& to : g.reached_unchanged(key))
            if (first_word(*g.nodes.at(to).box) == "pcontrol") opened.push_back(w[1]);
    }
    EXPECT_THAT(opened, ::testing::ElementsAre("midiin", "midiout", "sysexin", "sysexout", "midiinfo"));
}

TEST(help_patch, routes_every_status_message_to_a_box_the_user_can_read) {
    const patch_graph g{load_help_patch()};
    const auto norva = the_norva_box(g);
    const auto from_status = g.reached(norva, 1);

    // The status outlet's vocabulary, from the one table the README and the reference page show.
    const auto vocabulary = norva_package::read_page_notes(NORVA_PACKAGE_SOURCES).output;
    // An empty table would let the loop pass without checking anything.
    ASSERT_FALSE(vocabulary.empty());
    for (const auto& entry : vocabulary) {
        const std::string& selector = entry.selector;
        bool shown = false;
        for (const auto& route : from_status) {
            const auto w = words(g.nodes.at(route).box->value("text", ""));
            // The word's position gives the outlet to follow: in "route a b", b is word 2 and
            // leaves by outlet 1, since word 0 is route itself.
            const auto at = std::find(w.begin(), w.end(), selector);
            if (w.empty() || w[0] != "route" || at == w.end()) continue;
            // Straight into the display, or through the boxes that prepare it (zl, prepend).
            const auto reached = g.reached(route, static_cast<int>(at - w.begin()) - 1);
            // Adding the route box lets a cord straight from it into a display count, as well as
            // one from a box in between.
            auto chain = reached;
            chain.insert(route);
            for (const auto& key : reached) {
                const auto& box = *g.nodes.at(key).box;
                const auto c = box.at("maxclass").get<std::string>();
                // These two show a value on arrival. A message box is stricter, because its left
                // inlet makes it send instead of taking on new text.
                if (c == "number" || c == "umenu") shown = true;
                // A message box shows what arrives in its right inlet.
                if (c == "message" && box.value("text", "").empty())
                    for (const auto& from : chain)
                        shown = shown || g.has_cord_into(from, key, 1);
            }
        }
        EXPECT_TRUE(shown) << "\"" << selector << "\" from the status outlet is shown nowhere";
    }
}

} // namespace
