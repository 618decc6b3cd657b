/*
 * Flattens the nested JSON of a patcher into one list of boxes and one of cords. read_patcher_file
 * parses the file and passes it to read_patcher, which checks for the outer "patcher" object and
 * starts read_into at the empty path. read_into calls itself for a box that holds a patcher and
 * appends to the same result, so a box comes before its contents and a patcher's own cords come
 * after those of its subpatchers.
 */
#include "tests/patch/patcher_file.h"

#include <fstream>
#include <stdexcept>

namespace patch {

std::string box_entry::class_name() const {
    if (maxclass != "newobj") return maxclass;
    // For a text of one word find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find(' '));
}

std::string box_entry::arguments() const {
    if (maxclass != "newobj") return {};
    const auto space = text.find(' ');
    // "t b b" gives "b b"; a text without a space has no arguments.
    return space == std::string::npos ? std::string{} : text.substr(space + 1);
}

namespace {

void read_into(patcher_file& out, const nlohmann::json& patcher, const std::string& path) {
    const auto qualified = [&](const std::string& id) { return path.empty() ? id : path + "/" + id; };
    for (const auto& entry : patcher.at("boxes")) {
        const auto& j = entry.at("box");
        box_entry b;
        b.id = qualified(j.at("id").get<std::string>());
        b.patcher = path;
        b.maxclass = j.at("maxclass").get<std::string>();
        if (b.maxclass == "attrui")
            b.text = j.value("attr", "");
        else
            b.text = j.value("text", "");
        // A missing rectangle, id or maxclass throws out of at(), while missing text and port
        // counts fall back to empty and 0.
        const auto& r = j.at("patching_rect");
        b.x = r.at(0).get<double>();
        b.y = r.at(1).get<double>();
        b.width = r.at(2).get<double>();
        b.height = r.at(3).get<double>();
        b.inlets = j.value("numinlets", std::size_t{0});
        b.outlets = j.value("numoutlets", std::size_t{0});
        b.json = j;
        // Only the copy loses its contents, which are read as entries of their own; j still refers
        // to the file's JSON, so the recursion below finds them.
        b.json.erase("patcher");
        out.boxes.push_back(b);
        if (j.contains("patcher")) {
            // [p basic] gives the path "basic"; a subpatcher without a name is known by its box's
            // id instead.
            const std::string name = b.arguments().empty() ? b.id : b.arguments();
            read_into(out, j.at("patcher"), path.empty() ? name : path + "/" + name);
        }
    }
    for (const auto& entry : patcher.at("lines")) {
        const auto& l = entry.at("patchline");
        out.cords.push_back({qualified(l.at("source").at(0).get<std::string>()),
                             l.at("source").at(1).get<std::size_t>(),
                             qualified(l.at("destination").at(0).get<std::string>()),
                             l.at("destination").at(1).get<std::size_t>()});
    }
}

} // namespace

patcher_file read_patcher(const nlohmann::json& file) {
    if (!file.is_object() || !file.contains("patcher")) throw std::runtime_error{"not a Max patcher"};
    patcher_file out;
    read_into(out, file.at("patcher"), "");
    return out;
}

patcher_file read_patcher_file(const std::string& path) {
    std::ifstream in{path, std::ios::binary};
    if (!in) throw std::runtime_error{"cannot open " + path};
    return read_patcher(nlohmann::json::parse(in));
}

} // namespace patch
