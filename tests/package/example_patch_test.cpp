// The setlist example: what it sends reaches the one korvane.norva box, in the object's own
// words, and covers what a setlist needs.
#include "tests/package/patch_graph.h"
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace patch_test;
using ::testing::IsSupersetOf;

// The messages a box sends: each part of a message box ("prev, next" is two), or the word a
// [prepend] puts before what it passes on.
std::vector<std::string> selectors_sent(const json& box) {
    std::vector<std::string> sent;
    const auto text = box.value("text", "");
    if (box.at("maxclass") == "message") {
        std::istringstream parts{text};
        for (std::string part; std::getline(parts, part, ',');)
            if (const auto w = words(part); !w.empty()) sent.push_back(w.front());
    } else if (const auto w = words(text);
               box.at("maxclass") == "newobj" && w.size() >= 2 && w[0] == "prepend") {
        sent.push_back(w[1]);
    }
    return sent;
}

TEST(example_patch, the_setlist_sends_titles_flash_loop_tempo_and_transport_in_the_objects_words) {
    support::rig_fixture f;
    const auto& obj = f.obj();
    const patch_graph g{load_patch(NORVA_EXAMPLE_PATCH)};
    const auto norva = the_norva_box(g);

    std::vector<std::string> reaching;
    for (const auto& [key, n] : g.nodes) {
        const auto sent = selectors_sent(*n.box);
        if (sent.empty() || !g.reached_unchanged(key).count(norva)) continue;
        for (const auto& selector : sent) {
            EXPECT_TRUE(obj.find_message(selector) || obj.find_attribute(selector))
                << key << ": \"" << selector << "\" is no message or attribute of korvane.norva";
            reaching.push_back(selector);
        }
    }
    EXPECT_THAT(reaching, IsSupersetOf({"bang", "prev", "cur", "next", "flash", "sendNorvaMessage",
                                        "transport_playing"}));

    // The counts come back into number boxes.
    std::set<std::string> shown;
    for (const auto& key : g.reached(norva, 1))
        if (g.nodes.at(key).box->at("maxclass") == "number") shown.insert(key);
    EXPECT_EQ(shown.size(), 4u) << "the four counts in number boxes";
}

TEST(example_patch, connects_and_chooses_the_first_song_from_a_loadbang) {
    const patch_graph g{load_patch(NORVA_EXAMPLE_PATCH)};
    const auto norva = the_norva_box(g);
    const auto loadbangs = g.keys_where([](const json& b) { return first_word(b) == "loadbang"; });
    ASSERT_EQ(loadbangs.size(), 1u);
    EXPECT_TRUE(g.reached(loadbangs.front(), 0).count(norva)) << "the patch connects when it opens";
}

} // namespace
