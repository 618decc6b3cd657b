/*
 * Turns a patcher file into one flat graph that tests can ask where a message ends up. The
 * constructor first walks the main patcher and its subpatchers, recording every box and cord, and
 * then joins senders to receivers of the same name, which needs all boxes to be known. From then
 * on the queries just read the tables: `ends` drives the walks along cords, and `cord_ports`
 * answers which inlet a connection uses. Box keys have the form patcher/id, since ids may repeat
 * from one subpatcher to the next.
 */
#pragma once
// The boxes of a Max patcher file and where each outlet leads, through cords and from every
// [s NAME] to every [r NAME] of the file (subpatchers share their names in Max).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace patch_test {

using nlohmann::json;

// Throws when the file cannot be opened, and the json parser throws when its content is malformed,
// so a caller never gets an empty patch by mistake.
inline json load_patch(const std::string& path) {
    std::ifstream in{path};
    if (!in) throw std::runtime_error{"cannot open " + path};
    return json::parse(in);
}

// Splits at any run of whitespace; empty or blank text gives an empty list.
inline std::vector<std::string> words(const std::string& text) {
    std::istringstream in{text};
    std::vector<std::string> list;
    for (std::string w; in >> w;)
        list.push_back(w);
    return list;
}

// Boxes without text, such as a button, give an empty string, so callers can compare the result
// without a check.
inline std::string first_word(const json& box) {
    const auto w = words(box.value("text", ""));
    return w.empty() ? "" : w.front();
}

struct patch_graph {
    // `box` points into patch_graph::file and owns nothing, so it is valid as long as that json
    // lives and stays unchanged.
    struct node {
        const json* box;
        std::string patcher;
    };
    json file;
    std::map<std::string, node> nodes;                                    // by patcher/id
    // The key is the box a cord leaves from. One outlet may have several entries, one for each
    // cord.
    std::map<std::string, std::vector<std::pair<int, std::string>>> ends; // (outlet, node) and inlet
    // The key is from>to, with a list because two boxes can be joined by more than one cord.
    std::map<std::string, std::vector<std::pair<int, int>>> cord_ports;   // (outlet, inlet) of each end

    explicit patch_graph(json patch_file)
        : file(std::move(patch_file)) { // not braces: they would make a json array
        add(file.at("patcher"), "main");
        // Only texts of exactly two words count, so a receive without a name takes no part.
        std::map<std::string, std::vector<std::string>> receivers;
        for (const auto& [key, n] : nodes)
            if (const auto w = words(n.box->value("text", ""));
                w.size() == 2 && (w[0] == "r" || w[0] == "receive"))
                receivers[w[1]].push_back(key);
        // Every sender is linked to every receiver of its name: two senders and three receivers
        // make six links. A name nobody receives gets an empty list here and thus no link.
        for (const auto& [key, n] : nodes)
            if (const auto w = words(n.box->value("text", ""));
                w.size() == 2 && (w[0] == "s" || w[0] == "send"))
                for (const auto& r : receivers[w[1]])
                    link(key, 0, r, 0);
    }

    // A subpatcher goes by the second word of its text, so a box of "p basic" puts its content
    // under basic/; at(1) throws if there is no such word. The name of the enclosing patcher is
    // not part of the key, so subpatcher names have to differ across the file.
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
        // Both tables are filled here and nowhere else, which keeps them in step.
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
            // Skipping boxes already seen ends the walk when cords form a loop. `from` itself is
            // in the result only if a loop leads back to it.
            if (!seen.insert(key).second) continue;
            if (const auto next = ends.find(key); next != ends.end())
                for (const auto& [o, to] : next->second)
                    todo.push_back(to);
        }
        return seen;
    }

    // The nodes a message from `from` arrives at as it was sent: straight, or through [s] and [r].
    std::set<std::string> reached_unchanged(const std::string& from) const {
        std::set<std::string> seen;
        std::vector<std::string> todo{from};
        while (!todo.empty()) {
            const auto key = todo.back();
            todo.pop_back();
            const auto next = ends.find(key);
            if (next == ends.end()) continue;
            for (const auto& [o, to] : next->second) {
                // Cords from outlets other than the first are ignored, also those of the starting
                // box.
                if (o != 0 || !seen.insert(to).second) continue;
                const auto w = first_word(*nodes.at(to).box);
                // Any other box counts as reached but is not walked through, since it may change
                // the message.
                if (w == "s" || w == "send" || w == "r" || w == "receive") todo.push_back(to);
            }
        }
        return seen;
    }

    // Looks at direct links and accepts any outlet of `from`. A send and its receiver count as
    // linked at inlet 0.
    bool has_cord_into(const std::string& from, const std::string& to, int inlet) const {
        const auto found = cord_ports.find(from + ">" + to);
        if (found == cord_ports.end()) return false;
        return std::any_of(found->second.begin(), found->second.end(),
                           [&](auto p) { return p.second == inlet; });
    }
};

// Matching the first word lets the object have arguments. None or several such boxes throw, so a
// test cannot go on with an arbitrary one.
inline std::string the_norva_box(const patch_graph& g) {
    const auto keys = g.keys_where(
        [](const json& b) { return b.at("maxclass") == "newobj" && first_word(b) == "korvane.norva"; });
    if (keys.size() != 1)
        throw std::runtime_error{"expected one korvane.norva box, found " + std::to_string(keys.size())};
    return keys.front();
}

} // namespace patch_test
