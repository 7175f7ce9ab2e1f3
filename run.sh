#!/usr/bin/env bash
# Sets up, builds and starts Korvash on Debian 12.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
korvash_install_packages
korvash_build_release
korvash_generate_data
korvash_start_game "$@"
