#!/usr/bin/env bash
# The Windows build installed into a temporary prefix and moved elsewhere: the layout Max and
# norva-host expect, the DLLs each binary imports (only Windows's own and the project's, where
# they are found), and the installed norva-host.exe, under the emulator, printing what the built
# one prints and loading nothing of the build tree. The counterpart of install_test.sh, which
# reads ELF files and the Linux loader.
#
#   windows_install_test.sh BUILD_DIR BUILT_HOST EMULATOR...
#
# MAX_EXTERNAL, set in a build for Max, names the external the package holds instead of the kit's
# plug-in (korvane.norva.mxe64).
set -uo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="$1" built_host="$2"
shift 2
emulator=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
imports() { bash "$here/dll_imports.sh" "$@" >"$work/imports.out" 2>&1 || { fail "dll_imports.sh $*:"; cat "$work/imports.out"; }; }

cmake --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
}
mv "$work/first" "$work/moved"
prefix="$work/moved"

for file in bin/norva-host.exe bin/libnorva_kit.dll bin/libnorva_midi.dll korvane/externals/korvane.norva.dll \
            korvane/support/libnorva_midi.dll korvane/help/korvane.norva.maxhelp \
            korvane/docs/korvane.norva.maxref.xml korvane/package-info.json; do
  [[ -f "$prefix/$file" ]] || fail "not installed: $file"
done
[[ -e "$prefix/lib" ]] && fail "lib/ installed: a Windows program finds its DLLs beside it, in bin/"

# The mingw runtime is linked in: only Windows's DLLs and the project's own, beside the importer.
imports "$prefix/bin/libnorva_kit.dll" "$prefix/bin/libnorva_midi.dll" "$prefix/korvane/support/libnorva_midi.dll"
imports --allow libnorva_kit.dll --allow libnorva_midi.dll "$prefix/bin/norva-host.exe"
# The plug-in's kit stands for Max's own DLLs: the host provides it.
imports --allow libnorva_kit.dll --allow libnorva_midi.dll "$prefix/korvane/externals/korvane.norva.dll"
# And the check does fail on a DLL that is not allowed.
bash "$here/dll_imports.sh" "$prefix/bin/norva-host.exe" >"$work/refused.out" 2>&1
[[ $? -eq 1 ]] && grep -q "^FAIL: .*norva-host.exe imports libnorva_kit.dll" "$work/refused.out" ||
  fail "dll_imports.sh let norva-host.exe import the kit without --allow: $(cat "$work/refused.out")"

# The demo on the built-in default rig, every DLL the run loads reported by wine's loader.
script="$(cd "$here/../../examples/scripts" && pwd)/demo.norva"
NORVA_WINEDEBUG=+loaddll "${emulator[@]}" "$prefix/bin/norva-host.exe" --midi sim --show --script "$script" \
  >"$work/installed.out" 2>"$work/installed.err"
status=$?
[[ $status -eq 0 ]] || fail "the installed norva-host.exe exited with $status"
grep -v ":trace:loaddll:" "$work/installed.err" >"$work/installed.stderr"
[[ -s "$work/installed.stderr" ]] && fail "the installed norva-host.exe wrote to standard error: $(cat "$work/installed.stderr")"
"${emulator[@]}" "$built_host" --midi sim --show --script "$script" >"$work/built.out" 2>&1
diff -u "$work/built.out" "$work/installed.out" >"$work/diff" || {
  fail "the installed norva-host.exe printed something else than the built one:"
  cat "$work/diff"
}
grep -q "Floor Norva" "$work/installed.out" || fail "the demo drew no Floor Norva"

# Each of the project's DLLs came from the installed tree (wine names them "Z:\\path\\to\\file").
loaded="$(sed -n 's/.*:trace:loaddll:[^ ]* Loaded L"\([^"]*\)".*/\1/p' "$work/installed.err" | sed 's|\\\\|/|g' |
  grep -i norva | sort -u)"
[[ -n "$loaded" ]] || fail "wine's loader reported nothing"
while IFS= read -r dll; do
  [[ -z "$dll" ]] && continue
  [[ "${dll,,}" == "z:${prefix,,}/"* ]] || fail "loaded from outside the installed tree: $dll"
done <<<"$loaded"
grep -qi "/korvane/externals/korvane.norva.dll$" <<<"$loaded" || fail "the installed plug-in was not loaded: $loaded"

# Without its plug-in, the installed norva-host.exe says it looked beside itself.
mv "$prefix/korvane/externals" "$prefix/korvane/externals.away"
"${emulator[@]}" "$prefix/bin/norva-host.exe" --midi sim </dev/null >/dev/null 2>"$work/alone.err"
status=$?
[[ $status -eq 2 ]] || fail "norva-host.exe without its plug-in exited with $status, not 2"
grep -q "no korvane.norva plug-in beside norva-host (looked at .*korvane.externals.korvane.norva.dll" "$work/alone.err" &&
  grep -q -- "--external PATH" "$work/alone.err" || fail "norva-host.exe without its plug-in said: $(cat "$work/alone.err")"
mv "$prefix/korvane/externals.away" "$prefix/korvane/externals"

# The package alone, as Max installs it: the external, and in support/ each project DLL it needs
# that the host does not provide.
package="$work/package-only"
cmake --install "$build" --component package --prefix "$package" >/dev/null 2>&1 || fail "cmake --install --component package"
[[ -e "$package/bin" || -e "$package/lib" ]] && fail "the package component installed more than the package"
if [[ -n "${MAX_EXTERNAL:-}" ]]; then
  # A build for Max: Max's own external, with the MIDI layer linked in, and nothing Max cannot load.
  external="$package/korvane/externals/$MAX_EXTERNAL"
  [[ -f "$external" ]] || fail "the package lacks $MAX_EXTERNAL"
  [[ -e "$package/korvane/externals/korvane.norva.dll" ]] && fail "the package for Max carries the kit's plug-in"
  imports --allow MaxAPI.dll --allow MaxAudio.dll --allow jitlib.dll --allow WINMM.dll "$external"
  compgen -G "$package/korvane/support/*norva*" >/dev/null &&
    fail "the package for Max carries the project's DLLs: $(ls "$package/korvane/support")"
else
  plugin="$package/korvane/externals/korvane.norva.dll"
  for dll in $(bash "$here/dll_imports.sh" "$plugin" 2>/dev/null | sed -n 's/^FAIL: .* imports \([^,]*\),.*/\1/p'); do
    [[ "${dll,,}" == libnorva_kit.dll ]] && continue
    [[ -f "$package/korvane/support/$dll" ]] || fail "the packaged plug-in imports $dll, which is not in the package's support/"
  done
  [[ -f "$package/korvane/support/libnorva_midi.dll" ]] || fail "no libnorva_midi.dll in the package's support/"
fi

if [[ $failed -ne 0 ]]; then
  echo "---- installed tree"
  (cd "$prefix" && find . -type f | sort)
  exit 1
fi
exit 0
