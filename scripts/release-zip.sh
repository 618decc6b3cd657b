#!/usr/bin/env bash
# Makes the Max package for every system from the per-system archives: korvane-VERSION.zip, one
# korvane/ folder holding the externals of all of them (korvane.norva.mxo and .mxe64) and the rest
# of the package once, and release-notes.md, this version's section of CHANGELOG.md. VERSION is
# the project's (project(VERSION) in CMakeLists.txt); with NORVA_RELEASE_TAG set (the tag being
# released), it must be v<that version>.
#
#   scripts/release-zip.sh OUT_DIR ZIP...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
(($# >= 2)) || { echo "usage: scripts/release-zip.sh OUT_DIR ZIP..." >&2; exit 2; }
out="$(mkdir -p "$1" && cd "$1" && pwd)"
shift

version="$(sed -nE 's/^project\([A-Za-z0-9_]+ VERSION ([0-9][0-9.]*).*/\1/p' "$root/CMakeLists.txt")"
[[ -n "$version" ]] || { echo "release: no project(... VERSION ...) in CMakeLists.txt" >&2; exit 1; }
if [[ -n "${NORVA_RELEASE_TAG:-}" && "$NORVA_RELEASE_TAG" != "v$version" ]]; then
  echo "release: tag $NORVA_RELEASE_TAG does not match the project's version $version (tag v$version)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/merged"
for zip in "$@"; do
  [[ -f "$zip" ]] || { echo "release: $zip: no such file" >&2; exit 1; }
  zip="$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")"
  unpacked="$work/$(basename "$zip" .zip)"
  mkdir "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$zip")
  top="$(ls -A "$unpacked")"
  [[ "$top" == korvane && -d "$unpacked/korvane/externals" ]] ||
    { echo "release: $(basename "$zip") does not hold one korvane/ folder with externals/ (it holds: ${top//$'\n'/ })" >&2; exit 1; }
  # The package's other files are the same on every system: the first archive's are kept.
  if [[ -d "$work/merged/korvane" ]]; then
    cp -R "$unpacked/korvane/externals/." "$work/merged/korvane/externals/"
  else
    cp -R "$unpacked/korvane" "$work/merged/"
  fi
done

name="korvane-$version.zip"
rm -f "$out/$name"
(cd "$work/merged" && cmake -E tar cf "$out/$name" --format=zip korvane)
awk -v v="$version" '/^## \[/ { on = index($0, "## [" v "]") == 1; next } on' "$root/CHANGELOG.md" >"$out/release-notes.md"
[[ -s "$out/release-notes.md" ]] || { echo "release: CHANGELOG.md has no section ## [$version]" >&2; exit 1; }
echo "release: $out/$name ($(ls "$work/merged/korvane/externals" | tr '\n' ' ')), $out/release-notes.md"
