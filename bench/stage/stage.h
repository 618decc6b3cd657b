#pragma once
// The stage benchmarks: what a rig on the real clock (and, for the heartbeat load, on the virtual
// one) does, each against a baseline measured in the same run. Each prints its table rows.
#include "bench/table.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace stage {

void title_to_wire();
void pacing_error();
void setlist_burst();
void idle_cpu();
void handover_latency();
void heartbeat_load();

using clock = std::chrono::steady_clock;

inline double ms_since(clock::time_point start, clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The p-th percentile (0..100) of the samples, nearest rank.
inline double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(p / 100 * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

inline double median(std::vector<double> samples) {
    return percentile(std::move(samples), 50);
}

// The p50 and p99 rows of a latency measured in milliseconds against its baseline's.
inline void print_percentile_rows(const std::string& row, const std::vector<double>& ours_ms,
                                  const std::string& baseline, const std::vector<double>& baseline_ms) {
    for (const double p : {50.0, 99.0}) {
        const double ours = percentile(ours_ms, p), base = percentile(baseline_ms, p);
        const std::string name = p == 50 ? "p50" : "p99";
        bench::print_row(row + ", " + name, bench::time_text(ours * 1e6), baseline + " " + name,
                         bench::time_text(base * 1e6), ours / base);
    }
}

} // namespace stage
