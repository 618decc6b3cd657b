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

std::string contents(const fs::path& path) {
    std::ifstream in{path, std::ios::binary};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> files_below(const fs::path& dir) {
    std::set<std::string> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator{dir})
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), dir).generic_string());
    return files;
}

TEST(package_folder, holds_the_plugin_help_reference_examples_readme_and_package_info) {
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
    EXPECT_FALSE(contents(package_dir / "README.md").empty());
    auto examples = files_below(NORVA_EXAMPLES);
    examples.insert("korvane.setlist.maxpat"); // written by the build
    EXPECT_EQ(files_below(package_dir / "examples"), examples) << "examples/ mirrors the repository";
}

TEST(package_folder, package_info_names_the_package_and_carries_the_project_version) {
    const auto info = nlohmann::json::parse(contents(package_dir / "package-info.json"));
    EXPECT_EQ(info.at("name"), "korvane");
    EXPECT_EQ(info.at("displayname"), "Korvane Norva");
    EXPECT_EQ(info.at("version"), NORVA_VERSION);
    EXPECT_EQ(info.at("author"), "Korvane");
    EXPECT_FALSE(info.at("description").get<std::string>().empty());
    EXPECT_THAT(info.at("tags").get<std::vector<std::string>>(), Contains("midi"));
}

} // namespace
