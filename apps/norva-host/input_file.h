#pragma once
// Reading the files named on the command line (the rig, the script), with the system's reason
// when one cannot be read.
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace norva_host {

struct input_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The file, opened for reading from its start (a script is read as it runs, so a pipe works).
// `what` names it in the message ("rig", "script"): "cannot read script "x": No such file or
// directory", "script "x" is a folder, not a file". Throws input_error.
std::ifstream open_input_file(const std::string& path, std::string_view what);

// The whole file, with open_input_file's messages. Throws input_error.
std::string read_input_file(const std::string& path, std::string_view what);

// The text without a UTF-8 byte-order mark at its start, which some editors write.
std::string_view without_byte_order_mark(std::string_view text);

} // namespace norva_host
