#!/usr/bin/env bash
# Writes the game data into a scratch folder (or uses a given one) and has the game's own loaders and renderer
# draw a contact sheet of every picture and views of the models, under a virtual X display, for checking the data
# by eye. Usage: tools/datalook/look.sh [output-folder [data-folder]]   (default build/datalook, fresh data)
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/datalook}
data=${2:-}
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVASH_TESTS=OFF -DKORVASH_BENCH=OFF >/dev/null
cmake --build build/release -j 2 --target korvash-datagen korvash-datalook
if [ -z "$data" ]; then
  data="$out/data"
  build/release/tools/datagen/korvash-datagen "$data"
fi
mkdir -p "$out"
run=(build/release/tools/datalook/korvash-datalook "$data" "$out")
export LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy PLATFORM_MESSAGEBOX=stderr
if [ -n "${DISPLAY:-}" ]; then
  "${run[@]}"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
fi
echo "Contact sheet: $out/contact_sheet.png (cells listed in contact_sheet.txt); model views: $out/*.png"
