#!/usr/bin/env bash
# Sets up, builds and starts Korvash on Debian 12: installs what is missing, builds the
# Release tree, generates the data folder (data/) and starts the game in it.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
korvash_install_packages
korvash_build_release korvash korvash-datagen
korvash_generate_data
korvash_start_game
