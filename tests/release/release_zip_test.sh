#!/usr/bin/env bash
# release_zip_test.sh SOURCE_DIR VERSION
#
# Two archives as the macOS and Windows workflows write them become one korvane-VERSION.zip with
# both externals under one korvane/ folder; a tag of another version and an archive without the
# korvane/ folder are refused with a line that says so.
set -euo pipefail
source_dir="$1" version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

archive() { # archive ZIP EXTERNAL_PATH: a package folder with that external
  rm -rf stage && mkdir -p "stage/korvane/$(dirname "$2")" stage/korvane/help
  echo external >"stage/korvane/$2"
  echo help >stage/korvane/help/korvane.norva.maxhelp
  echo "{ \"version\": \"$version\" }" >stage/korvane/package-info.json
  (cd stage && cmake -E tar cf "../$1" --format=zip korvane)
}
archive "korvane-$version-macos.zip" externals/korvane.norva.mxo/Contents/MacOS/korvane.norva
archive "korvane-$version-windows-x64.zip" externals/korvane.norva.mxe64

NORVA_RELEASE_TAG="v$version" bash "$source_dir/scripts/release-zip.sh" out \
  "korvane-$version-macos.zip" "korvane-$version-windows-x64.zip" >/dev/null
[[ -f "out/korvane-$version.zip" ]] || fail "no out/korvane-$version.zip"
entries="$(cmake -E tar tf "out/korvane-$version.zip")"
for want in korvane/externals/korvane.norva.mxo/Contents/MacOS/korvane.norva korvane/externals/korvane.norva.mxe64 \
            korvane/help/korvane.norva.maxhelp korvane/package-info.json; do
  grep -qx "$want" <<<"$entries" || fail "$want missing from the package; it holds: $entries"
done
outside="$(grep -v '^korvane/' <<<"$entries" || true)"
[[ -z "$outside" ]] || fail "entries outside korvane/: $outside"
[[ -s out/release-notes.md ]] || fail "empty release notes"
! grep -q '^## ' out/release-notes.md || fail "the release notes hold more than one version's section"

expect_refusal() { # expect_refusal TEXT COMMAND...: fails, saying TEXT
  local said
  if said="$("$@" 2>&1)"; then fail "accepted: $*"; fi
  grep -qF -- "$1" <<<"$said" || fail "'$*' said: $said (wanted: $1)"
}
NORVA_RELEASE_TAG=v0.0.0-other expect_refusal "does not match the project's version $version" \
  bash "$source_dir/scripts/release-zip.sh" out "korvane-$version-macos.zip"
mkdir -p loose/externals && echo x >loose/externals/korvane.norva.mxe64
(cd loose && cmake -E tar cf ../loose.zip --format=zip externals)
expect_refusal "loose.zip does not hold one korvane/ folder" bash "$source_dir/scripts/release-zip.sh" out loose.zip
echo "release zip: both externals in korvane-$version.zip; a wrong tag and a loose archive refused"
