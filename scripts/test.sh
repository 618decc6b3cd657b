#!/usr/bin/env bash
# Builds and runs every test, in stages: the workflow lint, the normal build (GCC), the same with
# clang and libc++, then ASan+UBSan, a short run of each fuzz target, the threaded stress tests
# under ThreadSanitizer, and last the Windows build (mingw-w64) with its tests under wine.
# Warnings are errors in every build. A failed stage does not stop the others; the run ends with
# one line per stage (passed, failed, or skipped and why) and exits 1 if any failed.
#
#   NORVA_TEST_STAGES="lint default" scripts/test.sh    only those stages (the rest are skipped)
#   CMAKE_BUILD_PARALLEL_LEVEL=4 scripts/test.sh        jobs of each build and ctest (default: every core)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source "$root/scripts/lib/jobs.sh"
source "$root/scripts/lib/wine.sh"
stages=(lint default clang asan fuzz tsan windows)
chosen="${NORVA_TEST_STAGES:-${stages[*]}}"
chosen=" ${chosen//,/ } "
for name in $chosen; do
  [[ " ${stages[*]} " == *" $name "* ]] || { echo "test: no stage \"$name\" (stages: ${stages[*]})" >&2; exit 2; }
done
"$root/scripts/setup.sh"
jobs="$(norva_jobs)"

# A stage that cannot run here says why: skip_stage REASON (the stage then ends).
skip=77
reason="$(mktemp)"
skip_stage() { echo "$1" >"$reason"; exit $skip; }

stage_lint() {
  local out status=0
  out="$("$root/scripts/lint-workflows.sh")" || status=$?
  [[ -z "$out" ]] || echo "$out"
  ((status != skip)) || skip_stage "${out##*$'\n'}"
  return $status
}

stage_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j"$jobs"
  ctest --preset "$1" -j"$jobs"
}
stage_default() { stage_preset default; }
stage_clang() { stage_preset clang; }
stage_asan() { stage_preset asan; }

# A short run of every fuzz target from its seed corpus (scripts/fuzz.sh runs them longer).
stage_fuzz() {
  command -v clang++ >/dev/null || skip_stage "clang++ not found"
  "$root/scripts/fuzz.sh" 10
}

stage_tsan() {
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan -j"$jobs"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j"$jobs" -R "Stress|stress|real_clock"
}

# Windows: cross-built, every test under wine in the build's own prefix (build/windows/wine).
stage_windows() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || skip_stage "mingw-w64 (posix threads) not found"
  [[ -x "$norva_wine64" ]] || skip_stage "$norva_wine64 not found"
  cmake --preset windows >/dev/null
  norva_wine_start "$root/build/windows"
  cmake --build --preset windows -j"$jobs"
  norva_wine_start "$root/build/windows"
  ctest --preset windows -j"$jobs"
  norva_wine_stop "$root/build/windows"
}
trap 'norva_wine_stop "$root/build/windows"; rm -f "$reason"' EXIT

summary=()
failed=0
for name in "${stages[@]}"; do
  if [[ "$chosen" != *" $name "* ]]; then
    summary+=("$(printf '%-8s skipped: not in NORVA_TEST_STAGES' "$name")")
    continue
  fi
  echo "== $name"
  start=$SECONDS
  : >"$reason"
  # set -e holds inside the stage: were it run as an if's condition, bash would ignore it there.
  set +e
  (set -e; "stage_$name")
  status=$?
  set -e
  took="$((SECONDS - start)) s"
  if ((status == 0)); then
    summary+=("$(printf '%-8s passed (%s)' "$name" "$took")")
  elif ((status == skip)) && [[ -s "$reason" ]]; then
    summary+=("$(printf '%-8s skipped: %s' "$name" "$(cat "$reason")")")
  else
    summary+=("$(printf '%-8s FAILED (exit %d, %s)' "$name" "$status" "$took")")
    failed=1
  fi
done

echo "== summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
