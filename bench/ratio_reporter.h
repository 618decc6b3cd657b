#pragma once
// Console output as usual, then one line per measured benchmark giving its time as a ratio of the
// baseline it names, both measured in this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    // pairs of (measured, baseline) benchmark names
    explicit ratio_reporter(std::vector<std::pair<std::string, std::string>> pairs)
        : m_pairs{std::move(pairs)} {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (!run.error_occurred) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nratios against the baseline of the same run:\n");
        for (const auto& [measured, baseline] : m_pairs) {
            const auto m = m_times.find(measured), b = m_times.find(baseline);
            if (m == m_times.end() || b == m_times.end() || b->second <= 0) continue;
            std::printf("  %-44s %8.2fx  %s\n", measured.c_str(), m->second / b->second, baseline.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, double> m_times;
};

} // namespace bench
