#!/usr/bin/env bash
# Builds the fuzz targets with clang into build/fuzz and runs each for a
# bounded time. Usage: tests/fuzz/run.sh [seconds per target, default 20]
# The targets, their programs and seed folders come from the list the build
# writes (build/fuzz/fuzzers.txt, from korvash_add_fuzzer), and they run in
# the tests' own environment (build/fuzz/test_environment.txt).
set -euo pipefail
cd "$(dirname "$0")/../.."
root="$PWD"
seconds="${1:-20}"
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found; skipped"
  exit 0
fi
cmake -S . -B build/fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVASH_SANITIZE=ON -DKORVASH_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build/fuzz -j "${KORVASH_JOBS:-2}" --target korvash_fuzzers
while IFS= read -r setting; do
  [ -n "$setting" ] && export "$setting"
done <"$root/build/fuzz/test_environment.txt"
status=0
while IFS=$'\t' read -r -a fields; do
  [ ${#fields[@]} -ge 2 ] || continue
  target="${fields[0]}"
  binary="${fields[1]}"
  seeds=("${fields[@]:2}")
  # Absolute paths: the targets change their working folder.
  corpus="$root/build/fuzz/corpus/$target"
  log="$root/build/fuzz/$target.log"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=0 -artifact_prefix="$root/build/fuzz/$target-" "$corpus" "${seeds[@]}" >"$log" 2>&1 </dev/null; then
    echo "fuzz: $target FAILED; see $log"
    grep -v "^Sound: " "$log" | tail -40
    status=1
  fi
done <"$root/build/fuzz/fuzzers.txt"
exit $status
