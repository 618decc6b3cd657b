#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the installed tree elsewhere (only relative
# paths may hold it together), and runs the installed norva-host on the default rig: it must print
# what the built one prints and load nothing of the build tree. The package installed alone must
# find its MIDI layer in its own folder.
#
#   install_test.sh BUILD_DIR BUILT_HOST
set -uo pipefail

build="$1" built_host="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
}
mv "$work/first" "$work/moved"
prefix="$work/moved"

for file in bin/norva-host lib/libnorva_kit.so lib/libnorva_midi.so korvane/externals/korvane.norva.so \
            korvane/support/libnorva_midi.so korvane/help/korvane.norva.maxhelp \
            korvane/docs/korvane.norva.maxref.xml korvane/package-info.json korvane/License \
            share/korvane.norva/examples/scripts/demo.norva share/korvane.norva/examples/rigs/two-displays.json; do
  [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done
# The Max package carries no norva-host rigs or scripts.
stray="$(find "$prefix/korvane" -name '*.json' ! -name package-info.json -o -name '*.norva')"
[[ -z "$stray" ]] || fail "norva-host files in the Max package: $stray"

# The demo on the built-in default rig, from the installed examples.
script="$prefix/share/korvane.norva/examples/scripts/demo.norva"
LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader" \
  "$prefix/bin/norva-host" --midi sim --show --script "$script" >"$work/installed.out" 2>"$work/installed.err"
status=$?
[[ $status -eq 0 ]] || fail "the installed norva-host exited with $status"
[[ -s "$work/installed.err" ]] && fail "the installed norva-host wrote to standard error: $(cat "$work/installed.err")"
"$built_host" --midi sim --show --script "$script" >"$work/built.out" 2>&1
diff -u "$work/built.out" "$work/installed.out" >"$work/diff" || {
  fail "the installed norva-host printed something else than the built one:"
  cat "$work/diff"
}
grep -q "Floor Norva" "$work/installed.out" || fail "the demo drew no Floor Norva"

# Every object of the project that the run loaded came from the installed tree.
loaded="$(cat "$work"/loader.* 2>/dev/null | sed -n 's/.*calling init: //p' | grep -E 'norva' | sort -u)"
[[ -n "$loaded" ]] || fail "the loader reported nothing (LD_DEBUG unsupported?)"
while IFS= read -r object; do
  [[ -z "$object" ]] && continue
  case "$(realpath "$object")" in
    "$prefix"/*) ;;
    *) fail "loaded from outside the installed tree: $object" ;;
  esac
done <<<"$loaded"
grep -q "korvane/externals/korvane.norva.so" <<<"$loaded" || fail "the installed plug-in was not loaded"

# Without its plug-in, the installed norva-host says where it looked and how to name one.
mv "$prefix/korvane/externals" "$prefix/korvane/externals.away"
"$prefix/bin/norva-host" --midi sim </dev/null >/dev/null 2>"$work/alone.err"
status=$?
[[ $status -eq 2 ]] || fail "norva-host without its plug-in exited with $status, not 2"
grep -q "no korvane.norva plug-in beside norva-host (looked at $prefix/korvane/externals/korvane.norva.so" \
  "$work/alone.err" && grep -q -- "--external PATH" "$work/alone.err" ||
  fail "norva-host without its plug-in said: $(cat "$work/alone.err")"
mv "$prefix/korvane/externals.away" "$prefix/korvane/externals"

# The package alone: the plug-in finds its MIDI layer beside it; the kit, like Max's API, is the
# host's to provide.
cmake --install "$build" --component package --prefix "$work/package-only" >/dev/null 2>&1 ||
  fail "cmake --install --component package"
plugin="$work/package-only/korvane/externals/korvane.norva.so"
midi_layer="$(ldd "$plugin" | sed -n 's/^\s*libnorva_midi.so => //p' | sed 's/ (0x.*//')"
[[ -f "$midi_layer" && "$(realpath "$midi_layer")" == "$(realpath "$work/package-only/korvane/support/libnorva_midi.so")" ]] ||
  fail "the packaged plug-in finds its MIDI layer at '$midi_layer', not in the package's support/"
[[ -e "$work/package-only/bin" || -e "$work/package-only/lib" ]] && fail "the package component installed more than the package"

if [[ $failed -ne 0 ]]; then
  echo "---- installed tree"
  (cd "$prefix" && find . -type f | sort)
  exit 1
fi
exit 0
