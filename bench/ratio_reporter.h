#pragma once
// Google Benchmark's console output goes to stderr as usual; at the end, one table row per pair
// (measured, baseline) goes to stdout, both from this run. Under --benchmark_repetitions the
// median of the repetitions is used, else the single run; a benchmark that also computes the
// "min" and "max" statistics shows that range after its median.
#include "bench/table.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct pairing {
    std::string row;      // what the table calls it
    std::string measured; // benchmark names, as Google Benchmark prints them without aggregates
    std::string baseline;
    std::string baseline_label; // what the table calls the baseline
    bool rate = false;          // compare items per second (higher is better) instead of time
};

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    explicit ratio_reporter(std::vector<pairing> pairs)
        : m_pairs{std::move(pairs)} {
        SetOutputStream(&std::cerr);
        SetErrorStream(&std::cerr);
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate &&
                (run.aggregate_name == "min" || run.aggregate_name == "max")) {
                record_extreme(m_values[name], run, run.aggregate_name == "min");
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration;
            if (!median && !(single && !m_from_median.count(name))) continue;
            measurement& m = m_values[name];
            m.time_ns = run.GetAdjustedRealTime() * unit_ns(run.time_unit);
            const auto rate = run.counters.find("items_per_second");
            m.rate = rate == run.counters.end() ? 0 : static_cast<double>(rate->second);
            if (median) m_from_median[name] = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& p : m_pairs) {
            const auto m = m_values.find(p.measured), b = m_values.find(p.baseline);
            if (m == m_values.end() || b == m_values.end()) continue;
            if (p.rate) {
                if (b->second.rate <= 0) continue;
                print_row(p.row, rate_range(m->second), p.baseline_label, rate_range(b->second),
                          m->second.rate / b->second.rate);
            } else {
                if (b->second.time_ns <= 0) continue;
                print_row(p.row, time_text(m->second.time_ns), p.baseline_label, time_text(b->second.time_ns),
                          m->second.time_ns / b->second.time_ns);
            }
        }
    }

private:
    struct measurement {
        double time_ns = 0;
        double rate = 0;
        double rate_low = 0; // the range of the repetitions, when known
        double rate_high = 0;
    };

    // The "min" statistic of a rate is its lowest repetition, as of a time its shortest.
    static void record_extreme(measurement& m, const Run& run, bool low) {
        const auto rate = run.counters.find("items_per_second");
        if (rate == run.counters.end()) return;
        (low ? m.rate_low : m.rate_high) = static_cast<double>(rate->second);
    }

    static std::string rate_range(const measurement& m) {
        std::string text = rate_text(m.rate);
        if (m.rate_low > 0 && m.rate_high > 0)
            text += " (" + rate_text(m.rate_low) + " to " + rate_text(m.rate_high) + ")";
        return text;
    }

    static double unit_ns(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        default:
            return 1;
        }
    }

    std::vector<pairing> m_pairs;
    std::map<std::string, measurement> m_values;
    std::map<std::string, bool> m_from_median;
};

} // namespace bench
