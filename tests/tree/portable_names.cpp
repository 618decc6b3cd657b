/*
 * Checks file and folder names by their text alone, without touching the disk. path_problems
 * splits each path at its slashes, gives each folder or file it has not met before to
 * name_problem, and compares it with the names already seen in the same folder. Problems are
 * listed in the order they are met.
 */
#include "portable_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

namespace tree {
namespace {

std::string lower(std::string_view text) {
    std::string out{text};
    // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
    // of UTF-8 text can be where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Windows's device names, which no extension frees: "aux.norva" opens the AUX device. Windows
// also reads "aux .txt" as AUX, and the superscript digits ¹ ² ³ as port numbers.
bool is_device_name(std::string_view name) {
    // Cuts at the first dot, so "prn.tar.gz" gives "prn" and ".gitignore" an empty stem. Without a
    // dot the whole name is taken.
    auto stem = lower(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    static const std::set<std::string> plain{"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (plain.contains(stem)) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0)) return false;
    // One digit makes a port name, so "com1" is refused, while "com10" leaves "10" and passes. The
    // superscripts are two bytes each in UTF-8 and are therefore compared as strings.
    const auto number = stem.substr(3);
    return (number.size() == 1 && std::isdigit(static_cast<unsigned char>(number[0]))) ||
           number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string name_problem(std::string_view name) {
    if (name.empty()) return "an empty name";
    if (is_device_name(name)) return "a Windows device name";
    if (name.back() == '.' || name.back() == ' ') return "ends in a dot or a space, which Windows drops";
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return "a control character, which Windows refuses";
        if (std::string_view{"<>:\"\\|?*"}.find(c) != std::string_view::npos)
            return std::string{"the character '"} + c + "', which Windows refuses";
    }
    return "";
}

std::vector<std::string> path_problems(const std::vector<std::string>& paths) {
    std::vector<std::string> problems;
    std::set<std::string> checked;                                   // each folder and file once
    std::map<std::pair<std::string, std::string>, std::string> seen; // (folder, lower-case name) -> name
    std::set<std::string> clashes;
    for (const auto& path : paths) {
        std::string folder;
        std::size_t start = 0;
        // The bound includes path.size() so that a trailing slash counts: "a/" gives "a" and then
        // an empty name, which is reported. After the last name, start is size + 1 and the loop
        // ends.
        while (start <= path.size()) {
            const auto end = std::min(path.find('/', start), path.size());
            const auto name = path.substr(start, end - start);
            const auto full = folder.empty() ? name : folder + "/" + name;
            if (checked.insert(full).second) {
                if (const auto problem = name_problem(name); !problem.empty())
                    problems.push_back(full + ": " + problem);
                // The first spelling met stays in the map, and later ones are reported against it.
                // The folder part of the key keeps its case, so files under "docs" and "Docs" are
                // not compared with each other; the two folders are.
                const auto [at, added] = seen.try_emplace({folder, lower(name)}, name);
                if (!added && at->second != name) {
                    const auto first = folder.empty() ? at->second : folder + "/" + at->second;
                    if (clashes.insert(full).second)
                        problems.push_back(full + ": differs from " + first + " only in case");
                }
            }
            folder = full;
            start = end + 1;
        }
    }
    return problems;
}

} // namespace tree
