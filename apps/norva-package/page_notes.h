#pragma once
// The reference page's notes, read from the project's tables in package/: the messages' arguments
// (message_arguments.txt), the descriptions for patch authors (page_descriptions.txt) and the
// status vocabulary (status_vocabulary.md, the README's table).
#include "kit/maxref.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace norva_package {

struct notes_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "cur  title:list", "sendNorvaMessage  prefix:symbol [body:list]"; # comments and blank lines.
// Throws notes_error naming the line.
std::map<std::string, std::vector<c74::min::method_argument>> read_message_arguments(std::string_view text);

// "object : TEXT", "inlet 0 : TEXT", "message bang : TEXT", "attribute pace : TEXT", keyed by what
// precedes the colon ("message bang"); # comments and blank lines. Throws notes_error naming the
// line for an unknown kind, a missing name or text, or a key given twice.
std::map<std::string, std::string> read_page_descriptions(std::string_view text);

// The rows of the one Markdown table (| message | arguments | when |); a row naming several
// selectors ("`aux_open`, `aux_closed`") gives an entry for each. Backticks are dropped.
// Throws notes_error for a row without three cells, or no rows.
std::vector<c74::min::output_entry> read_status_vocabulary(std::string_view markdown);

// The three tables from a folder (the project's package/). Throws notes_error.
c74::min::page_notes read_page_notes(const std::filesystem::path& folder);

} // namespace norva_package
