#pragma once
// Fitting UTF-8 text into terminal columns, for drawing only: wide (CJK) characters take two
// columns, combining marks none; control characters and broken sequences are drawn as '?'.
#include <cstddef>
#include <string>
#include <string_view>

namespace sim {

std::size_t cell_width(std::string_view utf8);
// Exactly `width` columns: cut with "..." when too long (never inside a character), padded with
// blanks when short.
std::string fit_cells(std::string_view utf8, std::size_t width);

} // namespace sim
