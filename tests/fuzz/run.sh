#!/usr/bin/env bash
# Builds the fuzz targets with clang into build/fuzz and runs each for a
# bounded time. Usage: tests/fuzz/run.sh [seconds per target, default 20]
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
# Every libFuzzer target of the project: the *_fuzz targets the test folders
# define when the compiler is clang.
mapfile -t targets < <(cmake --build build/fuzz --target help | grep -o '[A-Za-z0-9_]*_fuzz\b' | sort -u)
cmake --build build/fuzz -j "${KORVASH_JOBS:-2}" --target "${targets[@]}"
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for target in "${targets[@]}"; do
  # Absolute paths: the targets change their working folder.
  corpus="$root/build/fuzz/corpus/$target"
  log="$root/build/fuzz/$target.log"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  binary=$(find "$root/build/fuzz/tests" -name "$target" -type f -perm -u+x | head -n 1)
  # Seeds: tests/fuzz/seeds/<target>, or a seeds folder beside the target's source.
  seeds=()
  [ -d "$root/tests/fuzz/seeds/$target" ] && seeds=("$root/tests/fuzz/seeds/$target")
  source_seeds="$root/$(dirname "${binary#"$root"/build/fuzz/}")/seeds"
  [ -d "$source_seeds" ] && seeds+=("$source_seeds")
  if ! "$binary" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=0 -artifact_prefix="$root/build/fuzz/$target-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz: $target FAILED; see $log"
    grep -v "^Sound: " "$log" | tail -40
    status=1
  fi
done
exit $status
