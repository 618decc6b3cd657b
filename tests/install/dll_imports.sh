#!/usr/bin/env bash
# Lists the DLLs each Windows binary imports, and fails on any DLL that is neither one of Windows's
# own nor allowed by name: the counterpart of ldd for a tree that Windows loads.
#
#   dll_imports.sh [--allow NAME]... FILE...
#
#   --allow NAME   also allow the DLL NAME (e.g. MaxAPI.dll); repeated for more
#
# Names compare without regard to case, as Windows compares them. Prints "FILE: DLL..." for each
# file and "FAIL: ..." for each DLL not allowed. Exit status 0 when every import is allowed, 1 when
# one is not, 2 when a file cannot be read as a Windows binary. The objdump used is
# $OBJDUMP, or else x86_64-w64-mingw32-objdump.
set -uo pipefail

objdump="${OBJDUMP:-x86_64-w64-mingw32-objdump}"
# Windows's own DLLs, present on every installation.
allowed=(kernel32.dll kernelbase.dll ntdll.dll msvcrt.dll ucrtbase.dll "api-ms-win-*.dll" user32.dll gdi32.dll
         advapi32.dll winmm.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll ws2_32.dll bcrypt.dll crypt32.dll
         rpcrt4.dll secur32.dll version.dll setupapi.dll cfgmgr32.dll comctl32.dll comdlg32.dll imm32.dll
         dbghelp.dll psapi.dll)
files=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --allow)
      [[ $# -ge 2 ]] || { echo "dll_imports.sh: --allow needs a DLL name" >&2; exit 2; }
      allowed+=("${2,,}")
      shift 2 ;;
    --) shift; files+=("$@"); break ;;
    -*) echo "dll_imports.sh: unknown option $1" >&2; exit 2 ;;
    *) files+=("$1"); shift ;;
  esac
done
if [[ ${#files[@]} -eq 0 ]]; then
  echo "usage: dll_imports.sh [--allow NAME]... FILE..." >&2
  exit 2
fi
command -v "$objdump" >/dev/null || { echo "dll_imports.sh: no $objdump (install binutils-mingw-w64-x86-64)" >&2; exit 2; }

is_allowed() {
  local name="${1,,}" pattern
  for pattern in "${allowed[@]}"; do
    # shellcheck disable=SC2053 # the list holds glob patterns
    [[ "$name" == $pattern ]] && return 0
  done
  return 1
}

status=0
for file in "${files[@]}"; do
  if ! headers="$("$objdump" -p "$file" 2>&1)" || ! grep -q "^The Data Directory" <<<"$headers"; then
    echo "dll_imports.sh: $file is not a Windows binary: $(head -n 1 <<<"$headers")" >&2
    exit 2
  fi
  imports=()
  while read -r name; do
    [[ -n "$name" ]] && imports+=("$name")
  done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
  echo "$file: ${imports[*]-}"
  for name in "${imports[@]+"${imports[@]}"}"; do
    is_allowed "$name" || { echo "FAIL: $file imports $name, which is neither Windows's own nor allowed"; status=1; }
  done
done
exit $status
