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

# Parallel builds and tests: CTest and the build tools read these.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# The Windows builds first: the release suite runs korvane.exe under Wine.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null; then
  cmake --workflow --preset windows-x86
  if command -v wine >/dev/null; then
    cmake --workflow --preset windows-x64
  else
    cmake --preset windows-x64 >/dev/null && cmake --build --preset windows-x64
  fi
fi

for preset in release sanitize; do
  cmake --workflow --preset "$preset"
done

# The portable way of reading long tokens, which processors without SSE2
# take, built on this one and run through the token tests.
cmake --workflow --preset portable-tokens

# The cross builds for Linux under QEMU's user-mode emulator: every test of
# the 64-bit ARM build; of the 32-bit x86 and riscv64 builds the program's
# contract (the end-to-end suites, the probe's faults and reports, the
# host's decoders), whose whole suites are their workflows linux-x86 and
# linux-riscv64. Then each against the x86-64 build on the same inputs.
cmake --workflow --preset linux-arm64
for preset in linux-x86-ci linux-riscv64-ci; do
  cmake --workflow --preset "$preset"
done
for preset in linux-arm64 linux-x86 linux-riscv64; do
  bash scripts/cross-parity.sh "$preset" 150
done

# The Debian packages from debian/: built twice and compared byte for byte,
# lintian, the package test and autopkgtest (about 7 minutes). The build in a
# clean root, with the tests, and the fully varied builds take about 30
# minutes more: `bash scripts/debian-package.sh --clean-root`, run apart.
bash scripts/debian-package.sh

bash scripts/fuzz.sh --brief
