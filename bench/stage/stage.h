#pragma once
// The stage benchmarks: what a rig on the real clock (and, for the heartbeat load, on the virtual
// one) does, each against a baseline measured in the same run. Each prints its table rows.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace stage {

void title_to_wire();
void pacing_error();
void setlist_burst();
void idle_cpu();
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

} // namespace stage
