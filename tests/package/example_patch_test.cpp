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

// The footswitch notes the object passes out of its third outlet (144 60 100) step the song as
// the buttons do: note 60 back, note 62 forward. Playing them is the interpreter's test; here
// the path is checked to lead from the outlet to the two buttons only through those notes.
TEST(example_patch, footswitch_notes_from_the_third_outlet_reach_the_back_and_forward_buttons) {
    const patch_graph g{load_patch(NORVA_EXAMPLE_PATCH)};
    // Every box the outlet leads to, up to the buttons.
    std::vector<std::string> buttons, routes;
    std::set<std::string> seen;
    std::vector<std::string> todo;
    for (const auto& [outlet, to] : g.ends.at(the_norva_box(g)))
        if (outlet == 2) todo.push_back(to);
    while (!todo.empty()) {
        const auto key = todo.back();
        todo.pop_back();
        if (!seen.insert(key).second) continue;
        const auto& box = *g.nodes.at(key).box;
        if (box.at("maxclass") == "button") {
            buttons.push_back(key);
            continue;
        }
        if (first_word(box) == "route") routes.push_back(box.at("text"));
        if (const auto next = g.ends.find(key); next != g.ends.end())
            for (const auto& [outlet, to] : next->second)
                todo.push_back(to);
    }
    EXPECT_EQ(buttons.size(), 2u);
    EXPECT_THAT(routes, ::testing::UnorderedElementsAre("route 144", "route 60 62"));
}

// The song counts from 1 and is kept within the list by a clip whose maximum is the list's length.
TEST(example_patch, the_song_is_kept_within_the_list_by_a_clip_against_its_length) {
    const patch_graph g{load_patch(NORVA_EXAMPLE_PATCH)};
    const auto clips = g.keys_where([](const json& b) { return first_word(b) == "clip"; });
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(words(g.nodes.at(clips.front()).box->at("text")), (std::vector<std::string>{"clip", "1", "1"}));
    bool length_is_the_maximum = false;
    for (const auto& key : g.keys_where([](const json& b) { return b.value("text", "") == "zl len"; }))
        length_is_the_maximum = length_is_the_maximum || g.has_cord_into(key, clips.front(), 2);
    EXPECT_TRUE(length_is_the_maximum);
}

} // namespace
