#!/usr/bin/env bash
# Writes the game data into a scratch folder and renders a contact sheet of every picture and previews of the
# models (views along the route, the train, the waterfall, a target's poses), for checking the data by eye.
# Usage: tools/datagen/look.sh [output-folder]   (default build/look)
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build/look}
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVASH_TESTS=OFF >/dev/null
cmake --build build/release -j 2 --target korvash-datagen korvash-contactsheet korvash-preview
build/release/tools/datagen/korvash-datagen "$out/data"
build/release/tools/datagen/korvash-contactsheet "$out/data" "$out/contact_sheet.png"
build/release/tools/datagen/korvash-preview "$out/data" "$out/preview"
echo "Contact sheet: $out/contact_sheet.png; model views: $out/preview/"
