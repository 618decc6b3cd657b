// The help patch: a well-formed Max patcher whose every message box speaks the object's language.
#include "tests/support/fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace {

using nlohmann::json;
using ::testing::IsSupersetOf;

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

// The patch's boxes by id, and its lines as (source id, outlet, destination id, inlet).
struct patch {
    json patcher;
    std::map<std::string, json> boxes;
    struct line {
        std::string from;
        int outlet;
        std::string to;
        int inlet;
    };
    std::vector<line> lines;

    explicit patch(const json& file)
        : patcher(file.at("patcher")) {
        for (const auto& b : patcher.at("boxes")) {
            const auto& box = b.at("box");
            boxes[box.at("id").get<std::string>()] = box;
        }
        for (const auto& l : patcher.at("lines")) {
            const auto& p = l.at("patchline");
            lines.push_back({p.at("source").at(0).get<std::string>(), p.at("source").at(1).get<int>(),
                             p.at("destination").at(0).get<std::string>(),
                             p.at("destination").at(1).get<int>()});
        }
    }

    std::vector<std::string> ids_where(const std::function<bool(const json&)>& test) const {
        std::vector<std::string> ids;
        for (const auto& [id, box] : boxes)
            if (test(box)) ids.push_back(id);
        return ids;
    }
    std::string text(const std::string& id) const { return boxes.at(id).value("text", ""); }
    std::string maxclass(const std::string& id) const {
        return boxes.at(id).at("maxclass").get<std::string>();
    }
    // Where outlet `outlet` of box `from` goes: (destination id, inlet) pairs.
    std::vector<std::pair<std::string, int>> from(const std::string& id, int outlet) const {
        std::vector<std::pair<std::string, int>> ends;
        for (const auto& l : lines)
            if (l.from == id && l.outlet == outlet) ends.emplace_back(l.to, l.inlet);
        return ends;
    }
};

std::string the_norva_box(const patch& p) {
    const auto ids = p.ids_where([](const json& b) {
        return b.at("maxclass") == "newobj" && !words(b.value("text", "")).empty() &&
               words(b.value("text", "")).front() == "korvane.norva";
    });
    if (ids.size() != 1)
        throw std::runtime_error{"expected one korvane.norva box, found " + std::to_string(ids.size())};
    return ids.front();
}

TEST(help_patch, is_one_patcher_whose_boxes_are_complete_and_lines_join_existing_boxes) {
    const auto file = load_help_patch();
    ASSERT_TRUE(file.is_object());
    ASSERT_EQ(file.size(), 1u) << "one top-level object";
    const auto& patcher = file.at("patcher");
    for (const char* key : {"fileversion", "appversion", "rect", "boxes", "lines"})
        EXPECT_TRUE(patcher.contains(key)) << key;
    ASSERT_TRUE(patcher.at("boxes").is_array());
    ASSERT_TRUE(patcher.at("lines").is_array());
    EXPECT_EQ(patcher.at("rect").size(), 4u);

    std::set<std::string> ids;
    for (const auto& b : patcher.at("boxes")) {
        ASSERT_TRUE(b.contains("box"));
        const auto& box = b.at("box");
        ASSERT_TRUE(box.contains("id") && box.at("id").is_string()) << box.dump();
        const auto id = box.at("id").get<std::string>();
        EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
        for (const char* key : {"maxclass", "numinlets", "numoutlets", "outlettype", "patching_rect"})
            EXPECT_TRUE(box.contains(key)) << id << " lacks " << key;
        const auto maxclass = box.value("maxclass", "");
        if (maxclass == "newobj" || maxclass == "message" || maxclass == "comment") {
            EXPECT_TRUE(box.contains("text") && box.at("text").is_string()) << id << " lacks its text";
        }
        EXPECT_EQ(box.value("outlettype", json::array()).size(), box.value("numoutlets", -1)) << id;
        EXPECT_EQ(box.value("patching_rect", json::array()).size(), 4u) << id;
    }

    const patch p{file};
    ASSERT_FALSE(p.lines.empty());
    for (const auto& l : p.lines) {
        ASSERT_TRUE(p.boxes.count(l.from)) << "line from missing box " << l.from;
        ASSERT_TRUE(p.boxes.count(l.to)) << "line to missing box " << l.to;
        EXPECT_GE(l.outlet, 0);
        EXPECT_LT(l.outlet, p.boxes.at(l.from).at("numoutlets").get<int>())
            << l.from << " outlet " << l.outlet;
        EXPECT_GE(l.inlet, 0);
        EXPECT_LT(l.inlet, p.boxes.at(l.to).at("numinlets").get<int>()) << l.to << " inlet " << l.inlet;
    }
}

TEST(help_patch, every_message_box_speaks_to_the_object_in_its_own_words) {
    support::rig_fixture f;
    const auto& obj = f.obj();
    const patch p{load_help_patch()};
    const auto norva = the_norva_box(p);
    EXPECT_EQ(p.boxes.at(norva).at("numinlets"), obj.inlets().size());
    EXPECT_EQ(p.boxes.at(norva).at("numoutlets"), obj.outlets().size());

    std::vector<std::string> sent;
    for (const auto& id : p.ids_where([](const json& b) { return b.at("maxclass") == "message"; })) {
        const auto w = words(p.text(id));
        const auto ends = p.from(id, 0);
        const bool feeds_the_object = std::count(ends.begin(), ends.end(), std::pair{norva, 0}) > 0;
        if (w.empty()) {
            // An empty message box only displays what arrives in its right inlet.
            EXPECT_FALSE(feeds_the_object) << id << " sends nothing to the object";
            continue;
        }
        const auto& selector = w.front();
        EXPECT_TRUE(obj.find_message(selector) || obj.find_attribute(selector))
            << id << ": \"" << selector << "\" is no message or attribute of korvane.norva";
        EXPECT_TRUE(feeds_the_object) << id << " (" << p.text(id) << ") is not connected to the object";
        sent.push_back(p.text(id));
    }
    std::vector<std::string> selectors;
    for (const auto& t : sent)
        selectors.push_back(words(t).front());
    EXPECT_THAT(selectors, IsSupersetOf({"bang", "cur", "prev", "next", "sendNorvaMessage", "flash", "status",
                                         "ports", "poll", "probe_ports"}));
    EXPECT_THAT(sent, IsSupersetOf({"probe_ports 0", "probe_ports 1"}));
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const std::string& t) {
        const auto w = words(t);
        return w.size() >= 3 && w[0] == "sendNorvaMessage" && w[1] == "l";
    })) << "a loop text through sendNorvaMessage l …";
}

TEST(help_patch, shows_each_outlet_its_status_split_by_route_and_printed_midi) {
    const patch p{load_help_patch()};
    const auto norva = the_norva_box(p);

    auto single_end = [&](const std::string& id, int outlet) {
        const auto ends = p.from(id, outlet);
        EXPECT_EQ(ends.size(), 1u) << id << " outlet " << outlet;
        return ends.empty() ? std::pair<std::string, int>{} : ends.front();
    };
    for (const int outlet : {0, 2}) {
        const auto [to, inlet] = single_end(norva, outlet);
        ASSERT_FALSE(to.empty());
        EXPECT_EQ(p.maxclass(to), "newobj");
        EXPECT_EQ(words(p.text(to)).at(0), "print") << "outlet " << outlet;
        EXPECT_EQ(inlet, 0);
    }

    const auto [route, route_inlet] = single_end(norva, 1);
    ASSERT_FALSE(route.empty());
    EXPECT_EQ(route_inlet, 0);
    const auto route_words = words(p.text(route));
    ASSERT_EQ(route_words,
              (std::vector<std::string>{"route", "norva_count", "pellan_count", "identity", "connected"}));
    EXPECT_EQ(p.boxes.at(route).at("numoutlets"), 5) << "one outlet per selector and one for the rest";

    // Counts into number boxes, the identity and connected lists into message boxes' right inlets.
    const char* expected_class[] = {"number", "number", "message", "message"};
    for (int outlet = 0; outlet < 4; ++outlet) {
        const auto [to, inlet] = single_end(route, outlet);
        ASSERT_FALSE(to.empty());
        EXPECT_EQ(p.maxclass(to), expected_class[outlet]) << route_words[outlet + 1];
        EXPECT_EQ(inlet, p.maxclass(to) == "message" ? 1 : 0) << route_words[outlet + 1];
    }

    const auto comments = p.ids_where([](const json& b) { return b.at("maxclass") == "comment"; });
    EXPECT_GE(comments.size(), 8u) << "comments explain each part";
}

} // namespace
