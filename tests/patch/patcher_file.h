#pragma once
// A .maxpat or .maxhelp file as the player reads it: every box, those of the subpatchers (the help
// patch's tabs) included, and every cord, with ids made unique across the subpatchers.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace patch {

struct box_entry {
    std::string id;      // "obj-5" in the top patcher, "basic/obj-5" in the subpatcher [p basic]
    std::string patcher; // "" for the top patcher, else the path of subpatcher names
    std::string maxclass;
    std::string text; // a newobj's or message's text, an attrui's attribute
    double x = 0, y = 0, width = 0, height = 0;
    std::size_t inlets = 0, outlets = 0;
    nlohmann::json json; // the box as the file has it, for what a class reads of its own
    // The first word of a newobj's text, else the maxclass.
    std::string class_name() const;
    // The rest of a newobj's text.
    std::string arguments() const;
};

struct cord_entry {
    std::string from;
    std::size_t outlet = 0;
    std::string to;
    std::size_t inlet = 0;
};

struct patcher_file {
    std::vector<box_entry> boxes;
    std::vector<cord_entry> cords;
};

// Throws std::runtime_error for a file that is no patcher.
patcher_file read_patcher(const nlohmann::json& file);
patcher_file read_patcher_file(const std::string& path);

} // namespace patch
