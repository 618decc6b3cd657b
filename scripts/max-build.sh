#!/usr/bin/env bash
# Builds korvane.norva for Max with one of the Max workflow presets (configure, build, package)
# and copies its zip into build/dist/. For a Windows preset it then builds the tests against the
# same Min-API and libremidi and runs `ctest -L min_api`: under wine in a build of the windows
# preset (max-windows-mingw), or natively with Visual Studio 2022 (max-windows). What CI runs.
#
#   scripts/max-build.sh max-macos | max-windows | max-windows-mingw
#
# NORVA_MIN_API_DIR and LIBREMIDI_SOURCE_DIR, when set, are local sources used instead of the
# ones the presets fetch; otherwise the tests use the sources the workflow fetched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source "$root/scripts/lib/jobs.sh"
jobs="$(norva_jobs)"
preset="${1:-}"
case "$preset" in
  max-macos | max-windows | max-windows-mingw) ;;
  *) echo "usage: scripts/max-build.sh max-macos|max-windows|max-windows-mingw" >&2; exit 2 ;;
esac
build="$root/build/$preset"

CMAKE_BUILD_PARALLEL_LEVEL="$jobs" cmake --workflow --preset "$preset"

mkdir -p build/dist
zips=()
while IFS= read -r zip; do zips+=("$zip"); done < <(find "$build" -maxdepth 2 -name 'korvane-*.zip' -not -path '*/_CPack_Packages/*')
((${#zips[@]})) || { echo "max-build: the $preset workflow wrote no korvane-*.zip in $build" >&2; exit 1; }
cp "${zips[@]}" build/dist/
echo "max-build: ${zips[*]##*/} in build/dist/"

[[ "$preset" != max-macos ]] || exit 0

# A source folder: the variable's, else the one the workflow fetched that holds FILE.
source_dir() {
  local variable="$1" file="$2" found
  if [[ -n "${!variable:-}" ]]; then
    echo "${!variable}"
    return
  fi
  found="$(find "$build" -maxdepth 4 -path "*/$file" -not -path '*/_CPack_Packages/*' | head -n1)"
  [[ -n "$found" ]] || { echo "max-build: no $file under $build; set $variable" >&2; exit 1; }
  echo "${found%/"$file"}"
}
# A path as CMake takes it: in Git Bash on Windows, C:/x rather than /c/x or C:\x (a backslash is
# an escape to CMake).
native_path() {
  if command -v cygpath >/dev/null; then cygpath -m "$1"; else echo "$1"; fi
}
min_api="$(source_dir NORVA_MIN_API_DIR include/c74_min.h)"
libremidi="$(source_dir LIBREMIDI_SOURCE_DIR include/libremidi/libremidi.hpp)"
min_api="$(native_path "$min_api")" libremidi="$(native_path "$libremidi")"
sources=(-DNORVA_MIN_API_DIR="$min_api" -DNORVA_LIBREMIDI=ON -DLIBREMIDI_SOURCE_DIR="$libremidi")

if [[ "$preset" == max-windows-mingw ]]; then
  # The windows preset, in a folder of its own so that the test command's build/windows is left as it is.
  source "$root/scripts/lib/wine.sh"
  tests="$root/build/windows-min-api"
  trap 'norva_wine_stop "$build"; norva_wine_stop "$tests"' EXIT
  cmake --preset windows -B "$tests" "${sources[@]}"
  norva_wine_start "$tests"
  cmake --build "$tests" -j"$jobs"
  norva_wine_start "$tests"
  ctest --test-dir "$tests" -L min_api --output-on-failure -j"$jobs"
else
  # Visual Studio 2022, the static runtime as the external has it; GoogleTest and nlohmann-json
  # from vcpkg (there on GitHub's Windows runners; VCPKG_ROOT elsewhere).
  vcpkg_root="${VCPKG_ROOT:-${VCPKG_INSTALLATION_ROOT:-}}"
  [[ -n "$vcpkg_root" ]] || { echo "max-build: the MSVC tests need vcpkg: set VCPKG_ROOT" >&2; exit 1; }
  vcpkg_root="$(native_path "$vcpkg_root")"
  "$vcpkg_root/vcpkg" install --triplet x64-windows-static gtest nlohmann-json pugixml
  tests="$root/build/windows-msvc-min-api"
  cmake -S . -B "$tests" -G "Visual Studio 17 2022" -A x64 "${sources[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$vcpkg_root/scripts/buildsystems/vcpkg.cmake" -DVCPKG_TARGET_TRIPLET=x64-windows-static \
    '-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded$<$<CONFIG:Debug>:Debug>'
  cmake --build "$tests" --config Release -j"$jobs"
  ctest --test-dir "$tests" -C Release -L min_api --output-on-failure -j"$jobs"
fi
