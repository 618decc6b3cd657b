#!/usr/bin/env bash
# Builds and runs every test: the normal build (GCC), the same with clang and libc++, then
# ASan+UBSan, a short run of each fuzz target, the threaded stress tests under ThreadSanitizer,
# and last the Windows build (mingw-w64) with its tests under wine, so the run ends with ctest's
# summary. Warnings are errors in every build.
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

# Windows: cross-built, every test under wine in the build's own prefix (build/windows/wine). Its
# wineserver starts here, warmed up, before the build (which runs norva-package.exe) and again
# before the tests if it has ended meanwhile, and stops when this script ends; it would end by
# itself a minute after its last program anyway.
echo "== windows build (mingw-w64)"
wine64=/usr/lib/wine/wine64
wine_prefix="$root/build/windows/wine"
start_wine() { bash "$root/cmake/wine-run.sh" "$wine_prefix" "$wine64" cmd /c exit; }
stop_wine() { WINEPREFIX="$wine_prefix" "$(dirname "$(readlink -f "$wine64")")/wineserver" -k 2>/dev/null || true; }
trap stop_wine EXIT
cmake --preset windows >/dev/null
start_wine
cmake --build --preset windows -j"$jobs"
echo "== windows tests (under wine)"
start_wine
ctest --preset windows -j"$jobs"
stop_wine
