// The help patch as Max opens it: tabs, every message of the object in a message box that reaches
// it, and every message of the status outlet shown in a box the user can read.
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

using nlohmann::json;

json load_help_patch() {
    std::ifstream in{NORVA_HELP_PATCH};
    if (!in) throw std::runtime_error{"cannot open " NORVA_HELP_PATCH};
    return json::parse(in);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in{text};
    std::vector<std::string> list;
    for (std::string w; in >> w;)
        list.push_back(w);
    return list;
}

std::string first_word(const json& box) {
    const auto w = words(box.value("text", ""));
    return w.empty() ? "" : w.front();
}

// Every box of every patcher of the file, and where each outlet leads: the cords, and from an
// [s NAME] to each [r NAME] anywhere in the file (patchers share their names in Max).
struct patch_graph {
    struct node {
        const json* box;
        std::string patcher;
    };
    json file;
    std::map<std::string, node> nodes;                                    // by patcher/id
    std::map<std::string, std::vector<std::pair<int, std::string>>> ends; // (outlet, node) and inlet
    std::map<std::string, std::vector<std::pair<int, int>>> cord_ports;   // (outlet, inlet) of each end

    explicit patch_graph(json patch_file)
        : file(std::move(patch_file)) { // not braces: they would make a json array
        add(file.at("patcher"), "main");
        std::map<std::string, std::vector<std::string>> receivers;
        for (const auto& [key, n] : nodes)
            if (const auto w = words(n.box->value("text", ""));
                w.size() == 2 && (w[0] == "r" || w[0] == "receive"))
                receivers[w[1]].push_back(key);
        for (const auto& [key, n] : nodes)
            if (const auto w = words(n.box->value("text", ""));
                w.size() == 2 && (w[0] == "s" || w[0] == "send"))
                for (const auto& r : receivers[w[1]])
                    link(key, 0, r, 0);
    }

    void add(const json& patcher, const std::string& name) {
        for (const auto& b : patcher.at("boxes")) {
            const auto& box = b.at("box");
            nodes[name + "/" + box.at("id").get<std::string>()] = {&box, name};
            if (box.contains("patcher"))
                add(box.at("patcher"), words(box.at("text").get<std::string>()).at(1));
        }
        for (const auto& l : patcher.at("lines")) {
            const auto& p = l.at("patchline");
            link(name + "/" + p.at("source").at(0).get<std::string>(), p.at("source").at(1).get<int>(),
                 name + "/" + p.at("destination").at(0).get<std::string>(),
                 p.at("destination").at(1).get<int>());
        }
    }

    // A cord from an [s] leaves from "outlet 0": the message goes on unchanged.
    void link(const std::string& from, int outlet, const std::string& to, int inlet) {
        ends[from].emplace_back(outlet, to);
        cord_ports[from + ">" + to].emplace_back(outlet, inlet);
    }

    std::vector<std::string> keys_where(const std::function<bool(const json&)>& test) const {
        std::vector<std::string> keys;
        for (const auto& [key, n] : nodes)
            if (test(*n.box)) keys.push_back(key);
        return keys;
    }

    // The nodes that `outlet` of `from` leads to, through any chain of boxes.
    std::set<std::string> reached(const std::string& from, int outlet) const {
        std::set<std::string> seen;
        std::vector<std::string> todo;
        const auto start = ends.find(from);
        if (start != ends.end())
            for (const auto& [o, to] : start->second)
                if (o == outlet) todo.push_back(to);
        while (!todo.empty()) {
            const auto key = todo.back();
            todo.pop_back();
            if (!seen.insert(key).second) continue;
            if (const auto next = ends.find(key); next != ends.end())
                for (const auto& [o, to] : next->second)
                    todo.push_back(to);
        }
        return seen;
    }

    bool has_cord_into(const std::string& from, const std::string& to, int inlet) const {
        const auto found = cord_ports.find(from + ">" + to);
        if (found == cord_ports.end()) return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [&](auto p) { return p.second == inlet; });
    }
};

std::string the_norva_box(const patch_graph& g) {
    const auto keys = g.keys_where(
        [](const json& b) { return b.at("maxclass") == "newobj" && first_word(b) == "korvane.norva"; });
    if (keys.size() != 1)
        throw std::runtime_error{"expected one korvane.norva box, found " + std::to_string(keys.size())};
    return keys.front();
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
        if (selector.empty() || selector == "clear") continue; // a display, or one for a menu
        EXPECT_TRUE(obj.find_message(selector) || obj.find_attribute(selector))
            << key << ": \"" << selector << "\" is no message or attribute of korvane.norva";
        const auto reached = g.reached(key, 0);
        EXPECT_TRUE(reached.count(norva)) << key << " (" << selector << ") does not reach the object";
        shown.insert(selector);
    }
    ASSERT_EQ(obj.messages().size(), 29u);
    for (const auto* m : obj.messages())
        EXPECT_TRUE(shown.count(m->name())) << "no message box sends " << m->name();
    for (const auto* a : obj.attributes())
        EXPECT_TRUE(shown.count(a->name())) << "no message box sets " << a->name();
}

TEST(help_patch, routes_every_status_message_to_a_box_the_user_can_read) {
    const patch_graph g{load_help_patch()};
    const auto norva = the_norva_box(g);
    const auto from_status = g.reached(norva, 1);

    const std::vector<std::string> vocabulary{"input",
                                              "output",
                                              "auto",
                                              "pellan",
                                              "norva_count",
                                              "zumi_count",
                                              "varnel_duo_count",
                                              "pellan_count",
                                              "identity",
                                              "connected",
                                              "suppress_list_playback",
                                              "aux_rx",
                                              "aux_open",
                                              "aux_open_failed",
                                              "aux_closed"};
    for (const auto& selector : vocabulary) {
        bool shown = false;
        for (const auto& route : from_status) {
            const auto w = words(g.nodes.at(route).box->value("text", ""));
            const auto at = std::find(w.begin(), w.end(), selector);
            if (w.empty() || w[0] != "route" || at == w.end()) continue;
            // Straight into the display, or through the boxes that prepare it (zl, prepend).
            const auto reached = g.reached(route, static_cast<int>(at - w.begin()) - 1);
            auto chain = reached;
            chain.insert(route);
            for (const auto& key : reached) {
                const auto& box = *g.nodes.at(key).box;
                const auto c = box.at("maxclass").get<std::string>();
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
