// Names that every system can check out, and the repository keeps to them.
#include "portable_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A name, and whether name_problem must give a reason against it.
struct name_case {
    const char* name;
    bool refused;
};

// The accepted names are near misses: "com10" has two digits, "console" only begins like a device
// name, and "x.aux" has one only as its extension.
TEST(portable_names, refuses_what_windows_or_macos_cannot_create) {
    const name_case cases[] = {
        {"aux.norva", true},
        {"AUX", true},
        {"Con.txt", true},
        {"nul", true},
        {"prn.tar.gz", true},
        {"com1", true},
        {"COM9.log", true},
        {"lpt1.txt", true},
        {"Lpt9", true},
        {"aux .txt", true},
        {"com\xC2\xB9", true},
        {"conout$", true},
        {"notes.", true},
        {"notes ", true},
        {"a<b", true},
        {"a>b", true},
        {"a:b", true},
        {"a\"b", true},
        {"a\\b", true},
        {"a|b", true},
        {"a?b", true},
        {"a*b", true},
        {"tab\there", true},
        {"", true},
        {"aux-port.norva", false},
        {"auxport", false},
        {"console", false},
        {"com10", false},
        {"lpt", false},
        {"com", false},
        {"nullable.h", false},
        {".gitignore", false},
        {"korvane.norva.cpp", false},
        {"a b", false},
        {"x.aux", false},
    };
    // The index and the reason are printed because a name alone may be empty or hold a tab.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(!tree::name_problem(cases[i].name).empty(), cases[i].refused)
            << i << ": \"" << cases[i].name << "\" " << tree::name_problem(cases[i].name);
}

TEST(portable_names, reports_each_refused_folder_once_and_names_that_differ_only_in_case) {
    // "con" is reported once though two paths lie in it. "docs/readme.md" is set against
    // "docs/Readme.md", the first spelling, and not against "docs/README.md". "a/b" is a file and
    // "a/B" a folder, yet they clash, as both are names in "a".
    EXPECT_THAT(tree::path_problems({"examples/scripts/aux.norva", "docs/Readme.md", "docs/README.md",
                                     "docs/readme.md", "con/a.txt", "con/b.txt", "Docs/x", "a/b", "a/B/c"}),
                ElementsAre("examples/scripts/aux.norva: a Windows device name",
                            "docs/README.md: differs from docs/Readme.md only in case",
                            "docs/readme.md: differs from docs/Readme.md only in case",
                            "con: a Windows device name", "Docs: differs from docs only in case",
                            "a/B: differs from a/b only in case"));
    // "a.cpp" and "A.cpp" lie in different folders, so they do not clash.
    EXPECT_THAT(tree::path_problems({"src/a.cpp", "src/a.h", "tests/src/A.cpp"}), IsEmpty());
}

// The project's files as a checkout holds them: what the build folders, .git and git's ignore
// list leave.
TEST(portable_names, every_name_in_the_source_tree_can_be_checked_out_everywhere) {
    namespace fs = std::filesystem;
    const fs::path root{NORVA_SOURCE_DIR};
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator{root}; it != fs::recursive_directory_iterator{}; ++it) {
        // generic_string writes '/' on Windows too, which is where path_problems splits.
        const auto relative = it->path().lexically_relative(root).generic_string();
        const auto name = it->path().filename().string();
        // ".git" is skipped at any depth, but the build folders only at the top, so a deeper
        // folder named "build" is still checked.
        const bool ignored =
            name == ".git" || (it.depth() == 0 && (name.starts_with("build") || name == "out"));
        if (ignored) {
            // Without this the walk would still enter the folder, since continue skips only the
            // entry itself.
            it.disable_recursion_pending();
            continue;
        }
        paths.push_back(relative);
    }
    // A wrong root or an empty walk would give no problems and pass, so a file known to be at the
    // top must have been found first.
    ASSERT_TRUE(std::find(paths.begin(), paths.end(), "CMakeLists.txt") != paths.end()) << root;
    EXPECT_THAT(tree::path_problems(paths), IsEmpty());
}

} // namespace
