#!/usr/bin/env bash
# Builds and runs every test: the optimised build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

# The Windows builds first: the release suite runs korvane.exe under Wine.
windows=0
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null; then
  windows=1
  for preset in windows-x64 windows-x86; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
  done
fi

for preset in release sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

# The portable way of reading long tokens, which processors without SSE2
# take, built on this one and run through the token tests.
cmake -S . -B build/portable-tokens -DCMAKE_BUILD_TYPE=Release -DKORVANE_PORTABLE_TOKENS=ON >/dev/null
cmake --build build/portable-tokens -j "$jobs" --target textio_tests korvane_hardening_tests
ctest --test-dir build/portable-tokens -j "$jobs" -R 'ChannelTest|TokenAtTheLimits'

# The Windows host's unit tests, under Wine.
if [[ $windows -eq 1 ]] && command -v wine >/dev/null; then
  ctest --preset windows-x64
fi

if [[ -x scripts/fuzz.sh ]]; then
  bash scripts/fuzz.sh --brief
fi
