#pragma once
// File and folder names that every system can check out: Windows refuses its device names (with
// any extension), a trailing dot or space, and the characters <>:"\|?* and controls; Windows and
// macOS (case-insensitive by default) cannot hold two names of a folder that differ only in case.
#include <string>
#include <string_view>
#include <vector>

namespace tree {

// Why one file or folder name cannot be created everywhere, or "" when it can.
std::string name_problem(std::string_view name);

// Each problem of a list of paths ('/'-separated, relative): one line per refused name, with its
// path and the reason, and one per pair of names in one folder that differ only in case.
std::vector<std::string> path_problems(const std::vector<std::string>& paths);

} // namespace tree
