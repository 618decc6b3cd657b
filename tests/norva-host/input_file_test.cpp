// The files named on the command line: the system's reason when one cannot be read, a folder
// refused, and a byte-order mark at the start ignored.
#include "apps/norva-host/input_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace norva_host {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Whether permission bits can keep this process from reading a file: not for root, and not on
// Windows, where they do not stop reading.
bool permissions_lock_out() {
#ifdef _WIN32
    return false;
#else
    // The effective user is what file access is checked against, so a program running as root
    // through other means counts as root too.
    return ::geteuid() != 0;
#endif
}

class host_input_file : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test runs at the same time out of each other's folder.
        m_dir = fs::temp_directory_path() / ("norva_input_file_" + std::to_string(std::random_device{}()));
        fs::create_directories(m_dir);
    }
    // Gives back the permissions that one test takes away. The other tests have no locked.norva,
    // so the error_code overloads are needed: the throwing ones would fail on the missing file.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_dir / "locked.norva", fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    // Binary mode keeps "\n" a single byte on Windows, so contents compare exactly. The temporary
    // stream closes at the end of its statement, so the file is complete before its path is
    // returned.
    std::string write(const std::string& name, const std::string& content) {
        const auto path = m_dir / name;
        std::ofstream{path, std::ios::binary} << content;
        return path.string();
    }
    // Only input_error is caught; an exception of another type escapes and fails the test.
    std::string error_of(const std::string& path, const char* what) {
        try {
            (void)read_input_file(path, what);
        } catch (const input_error& e) {
            return e.what();
        }
        ADD_FAILURE() << "read " << path;
        return {};
    }
    fs::path m_dir;
};

TEST_F(host_input_file, reads_the_whole_file) {
    EXPECT_EQ(read_input_file(write("s.norva", "bang\n!wait 5\n"), "script"), "bang\n!wait 5\n");
    // An empty file is valid input, not a failed read.
    EXPECT_EQ(read_input_file(write("empty.norva", ""), "script"), "");
}

TEST_F(host_input_file, says_why_a_file_cannot_be_read) {
    const auto missing = (m_dir / "nope.json").string();
    EXPECT_EQ(error_of(missing, "rig"), "cannot read rig \"" + missing + "\": No such file or directory");
    EXPECT_EQ(error_of(m_dir.string(), "script"),
              "script \"" + m_dir.string() + "\" is a folder, not a file");
    // Here the parent folder is missing too, and the reason stays the same.
    EXPECT_THAT(error_of((m_dir / "nope" / "x.json").string(), "rig"),
                HasSubstr("No such file or directory"));
}

TEST_F(host_input_file, an_unreadable_file_gives_the_system_reason) {
    if (!permissions_lock_out()) GTEST_SKIP() << "permission bits do not keep this process from reading";
    const auto path = write("locked.norva", "bang\n");
    // Locked only after writing, since the content has to get in first.
    fs::permissions(path, fs::perms::none);
    EXPECT_EQ(error_of(path, "script"), "cannot read script \"" + path + "\": Permission denied");
}

TEST(host_byte_order_mark, only_a_leading_mark_is_dropped) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xBFbang"
    // would read b and a as part of the number.
    EXPECT_EQ(without_byte_order_mark("\xEF\xBB\xBF"
                                      "bang"),
              "bang");
    EXPECT_EQ(without_byte_order_mark("bang"), "bang");
    EXPECT_EQ(without_byte_order_mark("cur \xEF\xBB\xBF"), "cur \xEF\xBB\xBF");
    // Two of the mark's three bytes are not a mark, and input shorter than the mark must come back
    // whole.
    EXPECT_EQ(without_byte_order_mark("\xEF\xBB"), "\xEF\xBB");
}

} // namespace
} // namespace norva_host
