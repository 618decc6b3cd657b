#!/usr/bin/env bash
# Runs norva-host once and checks what it did.
#
#   run_host.sh [--via WORD]... HOST [checks...] -- [norva-host arguments...]
#
#   --via WORD         run HOST through this command (repeated: its words in order), e.g. an
#                      emulator for a cross-built host
#   --stdin FILE       feed FILE on standard input (default: nothing)
#   --code N           expected exit status (default 0)
#   --expect FILE      standard output must be exactly FILE
#   --lines FILE       each line of FILE (blank and # lines skipped) is an extended regex; they must
#                      match lines of standard output in that order
#   --stderr REGEX     some line of standard error matches REGEX (may be repeated)
#   --absent REGEX     no line of standard output matches REGEX (may be repeated)
#   --count N REGEX    exactly N lines of standard output match REGEX (may be repeated)
#   --quiet-stderr     standard error must be empty
set -uo pipefail

runner=()
while [[ "${1:-}" == "--via" ]]; do
  runner+=("$2")
  shift 2
done
host="$1"
shift
stdin=/dev/null code=0 expect="" lines="" quiet=0
stderr_patterns=()
absent_patterns=()
count_checks=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
  case "$1" in
    --stdin) stdin="$2"; shift 2 ;;
    --code) code="$2"; shift 2 ;;
    --expect) expect="$2"; shift 2 ;;
    --lines) lines="$2"; shift 2 ;;
    --stderr) stderr_patterns+=("$2"); shift 2 ;;
    --absent) absent_patterns+=("$2"); shift 2 ;;
    --count) count_checks+=("$2" "$3"); shift 3 ;;
    --quiet-stderr) quiet=1; shift ;;
    *) echo "run_host.sh: unknown check $1" >&2; exit 2 ;;
  esac
done
[[ "${1:-}" == "--" ]] && shift

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"${runner[@]+"${runner[@]}"}" "$host" "$@" <"$stdin" >"$work/out" 2>"$work/err"
status=$?
failed=0
fail() { echo "FAIL: $*"; failed=1; }

[[ $status -eq $code ]] || fail "exit status $status, expected $code"

if [[ -n "$expect" ]] && ! diff -u "$expect" "$work/out" >"$work/diff"; then
  fail "standard output differs from $expect:"
  cat "$work/diff"
fi

if [[ -n "$lines" ]]; then
  after=0
  while IFS= read -r pattern || [[ -n "$pattern" ]]; do
    [[ -z "$pattern" || "$pattern" == \#* ]] && continue
    found="$(tail -n +"$((after + 1))" "$work/out" | grep -n -E -m1 -- "$pattern" | cut -d: -f1)"
    if [[ -z "$found" ]]; then
      fail "no line matching /$pattern/ after line $after of standard output"
    else
      after=$((after + found))
    fi
  done <"$lines"
fi

for pattern in "${stderr_patterns[@]+"${stderr_patterns[@]}"}"; do
  grep -q -E -- "$pattern" "$work/err" || fail "standard error has no line matching /$pattern/"
done
for pattern in "${absent_patterns[@]+"${absent_patterns[@]}"}"; do
  if grep -q -E -- "$pattern" "$work/out"; then fail "standard output has a line matching /$pattern/"; fi
done
for ((i = 0; i < ${#count_checks[@]}; i += 2)); do
  n="$(grep -c -E -- "${count_checks[i + 1]}" "$work/out")"
  [[ "$n" -eq "${count_checks[i]}" ]] ||
    fail "$n lines of standard output match /${count_checks[i + 1]}/, expected ${count_checks[i]}"
done
if [[ $quiet -eq 1 && -s "$work/err" ]]; then fail "standard error is not empty"; fi

if [[ $failed -ne 0 ]]; then
  echo "---- standard output (first 60 lines)"
  head -n 60 "$work/out"
  echo "---- standard error"
  cat "$work/err"
  exit 1
fi
exit 0
