#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, the code under test instrumented with them, runs each for
# SECONDS (default 60, or FUZZ_SECONDS) starting from the seed corpus in fuzz/corpus/, and reports
# the coverage each reached. Exits 1 if a target found a fault (its input is kept in
# build/fuzz/artifacts/), 2 if it cannot build them.
#
#   scripts/fuzz.sh [SECONDS]        FUZZ_TARGETS="fuzz_rig fuzz_display" to run only some
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/jobs.sh"
seconds="${1:-${FUZZ_SECONDS:-60}}"
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || { echo "fuzz: SECONDS must be a whole number above 0"; exit 2; }
command -v clang++ >/dev/null || "$root/scripts/setup.sh"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed (apt-get install clang)"; exit 2; }

targets=(${FUZZ_TARGETS:-fuzz_frames fuzz_identity_reply fuzz_message_line fuzz_rig fuzz_display fuzz_object_ports})
build="$root/build/fuzz"
CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVA_FUZZ=ON \
  -DNORVA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(norva_jobs)" --target "${targets[@]}" >/dev/null

mkdir -p "$build/artifacts"
report=()
failed=0
for target in "${targets[@]}"; do
  echo "== $target (${seconds} s)"
  corpus="$build/corpus/$target"
  seeds="$root/fuzz/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  # New inputs go to the first folder; the seeds in the repo are only read. A run of one input
  # longer than 10 s is a hang.
  status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" $([[ -d "$seeds" ]] && echo "$seeds") \
    >"$log" 2>&1 || status=$?
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n1 || true)"
  runs="$(sed -n 's/^stat::number_of_executed_units: //p' "$log")"
  edges="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$done_line")"
  features="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$done_line")"
  units="$(sed -nE 's/.* corp: ([0-9]+)\/.*/\1/p' <<<"$done_line")"
  if [[ $status -ne 0 || -z "$done_line" ]]; then
    failed=1
    grep -E 'ERROR|SUMMARY|fuzz_[a-z_]+: |Test unit written' "$log" | head -n 20 || tail -n 20 "$log"
    report+=("$(printf '%-20s FAULT (exit %d), see %s' "$target" "$status" "$log")")
  else
    report+=("$(printf '%-20s %8s edges %8s features %6s corpus %10s runs' "$target" "$edges" "$features" "$units" "$runs")")
  fi
done

echo "== coverage (code under test instrumented)"
printf '%s\n' "${report[@]}"
exit "$failed"
