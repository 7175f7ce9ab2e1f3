#!/usr/bin/env bash
# Builds the Release tree if needed and runs every benchmark under bench/ on a virtual X display.
# Extra arguments go to each benchmark (default: a short --benchmark_min_time).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVASH_TESTS=OFF -DKORVASH_BENCH=ON >/dev/null
jobs=$(nproc); [ "$jobs" -le 4 ] || jobs=4
cmake --build build/release -j "$jobs" >/dev/null
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(--benchmark_min_time=0.2)
export LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy PLATFORM_MESSAGEBOX=stderr
# Frames as fast as they can be drawn: the benchmarks measure frame times.
export PLATFORM_FRAME_LIMIT=off
# The game's own memory settings, as ./run.sh starts it.
source tools/setup.sh
korvash_use_huge_pages
for dir in bench/*/; do
  name=$(basename "$dir")
  for exe in build/release/bench/"$name"/*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    echo "== $name: $(basename "$exe")"
    xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" "${args[@]}"
  done
done
