#!/usr/bin/env bash
# Builds and runs every test: the normal build (GCC), the same with clang and libc++, then
# ASan+UBSan, a short run of each fuzz target, and last the threaded stress tests under
# ThreadSanitizer, so the run ends with ctest's summary. Warnings are errors in every build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/setup.sh"
jobs="$(nproc)"

for preset in default clang asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j"$jobs"
done

# A short run of every fuzz target from its seed corpus (scripts/fuzz.sh runs them longer).
if command -v clang++ >/dev/null; then
  echo "== fuzz (10 s per target)"
  "$root/scripts/fuzz.sh" 10
fi

echo "== tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs"
echo "== tsan tests (the threaded ones)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j"$jobs" -R "Stress|stress|real_clock"
