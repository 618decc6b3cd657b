#pragma once
// Arial's advance widths of the printable ASCII characters, in font units (2048 to the em), as
// Liberation Sans (metric-compatible with Arial) gives them. The generator sizes boxes with them;
// the layout test measures the same text with the font itself.
#include <array>

namespace patchgen {

inline constexpr double arial_units_per_em = 2048;
inline constexpr std::array<int, 95> arial_ascii_advance{
    569,  569,  727,  1139, 1139, 1821, 1366, 391,  682,  682,  797,  1196, 569,  682,  569,  569,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 569,  569,  1196, 1196, 1196, 1139,
    2079, 1366, 1366, 1479, 1479, 1366, 1251, 1593, 1479, 569,  1024, 1366, 1139, 1706, 1479, 1593,
    1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251, 569,  569,  569,  961,  1139,
    682,  1139, 1139, 1024, 1139, 1139, 569,  1139, 1139, 455,  455,  1024, 455,  1706, 1139, 1139,
    1139, 1139, 682,  1024, 569,  1139, 1024, 1479, 1024, 1024, 1024, 684,  532,  684,  1196};
// Any other character is taken as one em wide: wider than any Latin letter, so a box sized with it
// is never too narrow.
inline constexpr int arial_other_advance = 2048;

} // namespace patchgen
