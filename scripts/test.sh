#!/usr/bin/env bash
# Builds and runs every test: the normal build, then ASan+UBSan, then the threaded stress tests
# under ThreadSanitizer, then a short run of each fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/setup.sh"
jobs="$(nproc)"

for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "== $preset tests"
  ctest --preset "$preset" -j"$jobs"
done

echo "== tsan build"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$jobs"
echo "== tsan tests (the threaded ones)"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --preset tsan -j"$jobs" -R "Stress|real_clock"

# A short run of every fuzz target from its seed corpus (scripts/fuzz.sh runs them longer).
if command -v clang++ >/dev/null; then
  echo "== fuzz (10 s per target)"
  "$root/scripts/fuzz.sh" 10
fi
