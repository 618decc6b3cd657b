#!/usr/bin/env bash
# Runs a cross-built norva-host and one built for this machine from the same sources with the same
# arguments: standard output, standard error and exit status must be the same, byte for byte.
#
#   same_as_native.sh NATIVE_HOST [--via WORD]... HOST [norva-host arguments...]
#
#   --via WORD   run HOST through this command (repeated: its words in order), e.g. wine
#
# Exit status 77 (skipped) when NATIVE_HOST does not exist.
set -uo pipefail

native="$1"
shift
runner=()
while [[ "${1:-}" == "--via" ]]; do
  runner+=("$2")
  shift 2
done
host="$1"
shift
if [[ ! -x "$native" ]]; then
  echo "skipped: no native norva-host at $native to compare with (build the default preset first)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$native" "$@" </dev/null >"$work/native.out" 2>"$work/native.err"
native_status=$?
"${runner[@]+"${runner[@]}"}" "$host" "$@" </dev/null >"$work/cross.out" 2>"$work/cross.err"
cross_status=$?

failed=0
[[ $native_status -eq $cross_status ]] || { echo "FAIL: exit status $cross_status, natively $native_status"; failed=1; }
for stream in out err; do
  if ! cmp -s "$work/native.$stream" "$work/cross.$stream"; then
    echo "FAIL: standard $stream differs from the native one's:"
    diff -u "$work/native.$stream" "$work/cross.$stream" | head -n 40
    failed=1
  fi
done
exit $failed
