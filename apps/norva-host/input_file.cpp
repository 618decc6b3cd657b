/*
 * Opens or reads a named file and turns a failure into an input_error with the path and the
 * system's reason. read_input_file builds on open_input_file, so both report a missing file or a
 * folder alike.
 */
#include "apps/norva-host/input_file.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace norva_host {

namespace {

input_error cannot_read(const std::string& path, std::string_view what, const std::string& reason) {
    return input_error{"cannot read " + std::string{what} + " \"" + path + "\": " + reason};
}

// The C library's text for the error where it has one ("No such file or directory" on every
// system), else the system's own.
std::string reason_of(const std::error_code& ec) {
    const auto condition = ec.default_error_condition();
    return condition.category() == std::generic_category() ? condition.message() : ec.message();
}

} // namespace

std::ifstream open_input_file(const std::string& path, std::string_view what) {
    const auto cannot = [&](const std::string& reason) { return cannot_read(path, what, reason); };
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) throw cannot(reason_of(ec));
    // Tested separately because some systems let a folder be opened and fail only when it is read.
    if (std::filesystem::is_directory(status))
        throw input_error{std::string{what} + " \"" + path + "\" is a folder, not a file"};

    // Cleared so that an older error is not reported as this one's; if the stream fails without
    // setting errno, EIO stands in.
    errno = 0;
    std::ifstream file{path, std::ios::binary};
    if (!file) throw cannot(std::generic_category().message(errno != 0 ? errno : EIO));
    return file;
}

std::string read_input_file(const std::string& path, std::string_view what) {
    auto file = open_input_file(path, what);
    std::ostringstream text;
    // An empty file inserts nothing and sets failbit on text, not on file, so the result is simply
    // an empty string.
    text << file.rdbuf();
    if (file.bad()) throw cannot_read(path, what, std::generic_category().message(EIO));
    return text.str();
}

// The result points into the caller's text, which has to outlive it.
std::string_view without_byte_order_mark(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom)) text.remove_prefix(bom.size());
    return text;
}

} // namespace norva_host
