#!/usr/bin/env bash
# Sets up and builds Korvash on Debian 12, then runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh
korvash_install_packages
# The tests build their own (sanitized) tree; the Release tree makes the data and the program a whole game to
# its end is played on.
korvash_build_release korvash korvash-datagen
korvash_generate_data
korvash_build_tests
korvash_run_fuzzers
korvash_run_tests
