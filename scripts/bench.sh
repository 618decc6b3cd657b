#!/usr/bin/env bash
# Builds the benchmarks (Release) and prints one table: every row with the baseline it was
# measured against in the same run and their ratio. Google Benchmark rows are the median of
# BENCH_REPETITIONS runs (default 10); the details of each run go to stderr.
# BENCH_JOBS sets the build's parallelism (default: CMAKE_BUILD_PARALLEL_LEVEL, else half the cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source "$root/scripts/lib/jobs.sh"
"$root/scripts/setup.sh"
jobs="${BENCH_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(( ($(norva_cores) + 1) / 2 ))}}"
repetitions="${BENCH_REPETITIONS:-10}"

cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" >&2

rows="$(mktemp)"
trap 'rm -f "$rows"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores" >&2
build/bench/bench/norva_bench --benchmark_repetitions="$repetitions" --benchmark_min_time=0.2 \
  --benchmark_report_aggregates_only=true | grep '^TABLE' >>"$rows"
build/bench/bench/norva_stage_bench | grep '^TABLE' >>"$rows"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)" >&2

printf '| %s | %s | %s | %s | %s |\n' "row" "measured" "baseline (same run)" "baseline" "ratio"
printf '|---|---|---|---|---|\n'
awk -F'\t' '{ printf "| %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6 }' "$rows"
