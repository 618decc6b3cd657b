// The package folder the build assembles: every file a Max package needs, with what it should hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;

const fs::path package_dir{NORVA_PACKAGE_DIR};

// Binary mode keeps line endings as they are, so comparisons are byte for byte. A file that cannot
// be opened reads as an empty string, which is why the checks for non-empty contents also catch a
// missing file.
std::string contents(const fs::path& path) {
    std::ifstream in{path, std::ios::binary};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> files_below(const fs::path& dir) {
    std::set<std::string> files;
    // A missing folder gives an empty set here, where the iterator would throw.
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator{dir})
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), dir).generic_string());
    return files;
}

TEST(package_folder, holds_the_plugin_help_reference_examples_readme_license_and_package_info) {
    // An assertion, not an expectation: without the folder the directory iterator below would
    // throw.
    ASSERT_TRUE(fs::is_directory(package_dir)) << package_dir;
    EXPECT_EQ(package_dir.filename(), "korvane");

    bool plugin = false;
    for (const auto& entry : fs::directory_iterator{package_dir / "externals"})
        plugin = plugin || entry.path().stem() == "korvane.norva";
    EXPECT_TRUE(plugin) << "externals/ lacks the plug-in";

    EXPECT_TRUE(fs::is_regular_file(package_dir / "docs" / "korvane.norva.maxref.xml"));
    EXPECT_FALSE(contents(package_dir / "help" / "korvane.norva.maxhelp").empty());
    EXPECT_FALSE(contents(package_dir / "examples" / "korvane.setlist.maxpat").empty());
    EXPECT_EQ(contents(package_dir / "icon.png"), contents(NORVA_PACKAGE_SOURCES "/icon.png"));
    EXPECT_EQ(contents(package_dir / "README.md"), contents(NORVA_PACKAGE_SOURCES "/README.md"));
    // Two empty or unreadable files would compare equal above; this rules that out for the README.
    EXPECT_FALSE(contents(package_dir / "README.md").empty());
    EXPECT_EQ(contents(package_dir / "License"), contents(NORVA_PACKAGE_SOURCES "/License"));
    // The newline is part of the match, so a first line ending in CRLF fails.
    EXPECT_TRUE(contents(package_dir / "License").starts_with("The MIT License\n"));

    // Only what Max opens, written by the build: norva-host's rigs and scripts stay out of
    // Max's search path.
    const auto examples = files_below(package_dir / "examples");
    // Set equality fails on an extra file as well as on a missing one, in subfolders too.
    EXPECT_EQ(examples, std::set<std::string>{"korvane.setlist.maxpat"});
    for (const auto& file : files_below(NORVA_EXAMPLES))
        EXPECT_FALSE(fs::exists(package_dir / "examples" / file)) << file << " is norva-host's";

    // The help patch's header scripts are Max's own: a copy here would shadow them.
    for (const auto& file : files_below(package_dir))
        EXPECT_FALSE(file.ends_with(".js")) << file;
}

TEST(package_folder, package_info_names_the_package_and_carries_the_project_version) {
    // A missing or malformed file makes parse throw, and at() throws on an absent key; GoogleTest
    // reports either as a failure of this test.
    const auto info = nlohmann::json::parse(contents(package_dir / "package-info.json"));
    EXPECT_EQ(info.at("name"), "korvane");
    EXPECT_EQ(info.at("displayname"), "Korvane Norva");
    EXPECT_EQ(info.at("version"), NORVA_VERSION);
    EXPECT_EQ(info.at("author"), "Korvane");
    EXPECT_FALSE(info.at("description").get<std::string>().empty());
    EXPECT_THAT(info.at("tags").get<std::vector<std::string>>(), Contains("midi"));
    // The same file name is looked for under help/ in the folder test above, so a rename has to
    // change both.
    EXPECT_EQ(info.at("homepatcher"), "korvane.norva.maxhelp");
}

// The fields min-devkit's template carries, which Max's package manager and CMake read.
TEST(package_folder, package_info_carries_the_max_and_system_requirements) {
    const auto info = nlohmann::json::parse(contents(package_dir / "package-info.json"));
    // The dot matters: "8.5" passes, while "80" or "9.0" does not.
    EXPECT_TRUE(info.at("max_version_min").get<std::string>().starts_with("8."))
        << info.at("max_version_min");
    EXPECT_EQ(info.at("max_version_max"), "none");
    const auto& os = info.at("os");
    // The two platforms may come in either order, but a third one or a missing one fails.
    EXPECT_THAT(os.at("macintosh").at("platform").get<std::vector<std::string>>(),
                ::testing::UnorderedElementsAre("x64", "aarch64"));
    EXPECT_THAT(os.at("windows").at("platform").get<std::vector<std::string>>(),
                ::testing::ElementsAre("x64"));
    // Only the presence of some text is required, so the minimum system versions can be raised
    // without touching this test.
    for (const auto* system : {"macintosh", "windows"})
        EXPECT_FALSE(os.at(system).at("min_version").get<std::string>().empty()) << system;
    EXPECT_EQ(info.at("package_extra").at("reverse_domain"), "com.korvane");
    EXPECT_TRUE(info.at("package_extra").at("copyright").get<std::string>().starts_with("Copyright"));
    EXPECT_TRUE(info.at("website").get<std::string>().starts_with("https://"));
}

} // namespace
