#!/usr/bin/env bash
# Builds and runs every test: the Windows builds (their host tests under
# Wine), the optimised build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Linux builds for 64-bit ARM, 32-bit x86
# and 64-bit RISC-V under emulation and their parity with this one, the
# Debian packages, then a short run of each fuzz target. Each build is one
# CMake workflow (configure, build, test).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

source scripts/platforms.sh

# Parallel builds and tests: CTest and the build tools read these.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# The cross builds of a system, as host/platforms.txt says: each build's
# whole workflow (ci all), or its PRESET-ci workflow, the program's contract
# (the end-to-end suites, the probe's faults and reports, the host's
# decoders, the symbolizer's cases), whose whole suite is the workflow
# PRESET. Where its emulator is missing here, it is built and not run.
CrossBuilds() {  # system
  local preset ci emulator workflow builds
  builds=$(Platforms "system=$1" 'preset!=-' 'ci!=-' preset ci emulator)
  while read -r preset ci emulator; do
    [[ -n "$preset" ]] || continue
    workflow=$preset
    [[ "$ci" == contract ]] && workflow=$preset-ci
    if [[ "$emulator" == - ]] || command -v "$emulator" >/dev/null; then
      cmake --workflow --preset "$workflow"
    else
      # Two commands, not an && list: set -e ignores a failure left of &&,
      # and a later build would then hide it.
      cmake --preset "$preset" >/dev/null
      cmake --build --preset "$workflow"
    fi
  done <<<"$builds"
}

# The Windows builds first: the release suite runs korvane.exe under Wine.
CrossBuilds win32

for preset in release sanitize; do
  cmake --workflow --preset "$preset"
done

# The portable way of reading long tokens, which processors without SSE2
# take, built on this one and run through the token tests.
cmake --workflow --preset portable-tokens

# The cross builds for Linux under QEMU's user-mode emulator, then each
# against the x86-64 build on the same inputs.
CrossBuilds linux
parities=$(Platforms system=linux 'preset!=-' preset)
for preset in $parities; do
  bash scripts/cross-parity.sh "$preset" 150
done

# The Debian packages from debian/: built twice and compared byte for byte,
# lintian, the package test and autopkgtest (about 7 minutes). The build in a
# clean root, with the tests, and the fully varied builds take about 30
# minutes more: `bash scripts/debian-package.sh --clean-root`, run apart.
bash scripts/debian-package.sh

bash scripts/fuzz.sh --brief
