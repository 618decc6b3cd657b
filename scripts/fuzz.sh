#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while (default 60 s; FUZZ_SECONDS=…).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
command -v clang++ >/dev/null || { echo "fuzz: clang++ is needed (apt-get install clang)"; exit 2; }
build="$root/build/fuzz"
CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVA_FUZZ=ON \
  -DNORVA_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_frames fuzz_identity_reply fuzz_message_line fuzz_rig
for target in fuzz_frames fuzz_identity_reply fuzz_message_line fuzz_rig; do
  echo "== $target"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  "$build/fuzz/$target" -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 "$corpus"
done
