#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own prefix: the emulator of the windows preset.
#
#   wine-run.sh PREFIX WINE64 PROGRAM [ARGUMENTS...]
#
# The prefix is made on first use, without Mono, Gecko or an audio driver. Its wineserver is
# started here when none runs, and ends by itself a minute after its last program (the test
# command stops it at once with `wineserver -k`). A fresh server first runs a warm-up command
# with its output thrown away, so that the services wine starts with it never hold the standard
# output of a program whose output someone waits for (ctest would wait for them to end).
# Wine's own messages are off; NORVA_WINEDEBUG sets its WINEDEBUG (e.g. +loaddll) for one run.
set -euo pipefail
prefix="$1" wine="$2"
shift 2

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG="${NORVA_WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml,winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv="
wineserver="$(dirname "$(readlink -f "$wine")")/wineserver"
[[ -x "$wineserver" ]] || wineserver=wineserver

mkdir -p "$prefix"
{
  flock 9
  # Exit status 0: a new server; 2: one already runs for this prefix.
  if "$wineserver" -p"${NORVA_WINE_PERSIST:-60}" </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
} 9>"$prefix/.lock"

# Wine's own loader now and then trips an assertion of glibc's ld.so as its process exits
# ("Inconsistency detected by ld.so: dl-fini.c ..."), after the Windows program has finished, and
# the program's exit status is lost with it. Such a run is run again, twice at most, keeping only
# the last run's output (retries are noted in PREFIX/retries.log). A program fed from a pipe, or
# writing to a terminal, runs once as it is.
if [[ -p /dev/stdin || -t 1 ]]; then
  exec "$wine" "$@"
fi
input=/dev/null
[[ -f /dev/stdin || -c /dev/stdin ]] && input="$(readlink -f /dev/stdin)"
out="$(mktemp)" err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
  status=0
  "$wine" "$@" <"$input" >"$out" 2>"$err" || status=$?
  if ((status == 0)) || ! grep -q "Inconsistency detected by ld.so: dl-fini.c" "$err"; then
    break
  fi
  # Noted beside the prefix, not on stderr, which tests compare.
  echo "$(date -u +%FT%TZ) wine's loader failed as $* exited (attempt $attempt); run again" >>"$prefix/retries.log"
done
cat "$out"
cat "$err" >&2
exit "$status"
