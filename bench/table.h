#pragma once
// One line per row of the benchmark table, tab-separated for scripts/bench.sh to line up:
//   TABLE <row> <value> <baseline> <baseline value> <ratio>
#include <cstdio>
#include <string>

namespace bench {

inline std::string time_text(double ns) {
    char text[32];
    if (ns >= 1e6)
        std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    return text;
}

inline std::string rate_text(double per_second) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f M/s", per_second / 1e6);
    return text;
}

inline void print_row(const std::string& row, const std::string& value, const std::string& baseline,
                      const std::string& baseline_value, double ratio) {
    std::printf("TABLE\t%s\t%s\t%s\t%s\t%.3f\n", row.c_str(), value.c_str(), baseline.c_str(),
                baseline_value.c_str(), ratio);
    std::fflush(stdout);
}

} // namespace bench
