# Shared steps of run.sh and test.sh: packages, builds, data, game, tests.
# Sourced from the repository root.

KORVASH_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libepoxy-dev libstb-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libvorbis-dev zlib1g-dev libgtest-dev libbenchmark-dev
  xvfb xauth xdotool openbox libgl1-mesa-dri clang
)

korvash_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "$n"
}

korvash_install_packages() {
  local missing=() p
  for p in "${KORVASH_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Builds the Release tree: every program, or only the targets named.
korvash_build_release() {
  # The programs only; bench/run.sh adds the benchmarks to this tree when asked.
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKORVASH_TESTS=OFF -DKORVASH_BENCH=OFF >/dev/null
  if [ $# -gt 0 ]; then
    cmake --build build/release -j "$(korvash_jobs)" --target "$@"
  else
    cmake --build build/release -j "$(korvash_jobs)"
  fi
}

korvash_generate_data() {
  if [ -x build/release/tools/datagen/korvash-datagen ]; then
    build/release/tools/datagen/korvash-datagen data
  else
    mkdir -p data
  fi
}

# Starts the game in the data folder, where it finds its settings, scores and data.
korvash_start_game() {
  if [ ! -x build/release/game/korvash ]; then
    echo "build/release/game/korvash is missing: the Release build did not make the game." >&2
    exit 1
  fi
  cd data
  korvash_use_huge_pages
  exec ../build/release/game/korvash
}

korvash_use_huge_pages() {
  # glibc backs its heap with transparent huge pages where the kernel gives them
  # on request: loading the game then takes far fewer page faults, which cost
  # most of the start on a virtual machine.
  export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"
}

# The whole game to its end is played on the Release tree's program (korvash_build_release korvash).
korvash_build_tests() {
  cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVASH_SANITIZE=ON -DKORVASH_BENCH=OFF \
    -DKORVASH_DATA_DIR="$PWD/data" -DKORVASH_END_GAME="$PWD/build/release/game/korvash" >/dev/null
  cmake --build build/asan -j "$(korvash_jobs)"
}

korvash_run_fuzzers() {
  # A short, bounded run of each fuzz target (built with clang), in the
  # tests' environment.
  KORVASH_JOBS="$(korvash_jobs)" tests/fuzz/run.sh 10
}

korvash_run_tests() {
  # Each test's environment (software GL, SDL's drivers, message boxes,
  # sanitizer options, the data folder) comes with it from CTest.
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build/asan --output-on-failure -j "$(korvash_jobs)"
}
