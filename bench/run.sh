#!/usr/bin/env bash
# Benchmarks korvane against a typical solution (ifstream + priority_queue),
# a hand-tuned one (no C library on 64-bit x86 Linux, one read onto huge
# pages, 64-byte token masks, eight digits a step, buckets and insertion
# sort or none for ordered input, two-queue merge)
# and two read floors, counts its instructions, and runs the micro benchmarks.
#
#   bash bench/run.sh                 # full run: 31 interleaved rounds, callgrind, micro benchmarks
#   bash bench/run.sh --quick         # 7 rounds, no callgrind, no micro benchmarks
#   bash bench/run.sh --help          # the driver's options (--rounds, --sizes, --kinds, ...)
#   bash bench/run.sh --update-docs   # also writes the figures into docs/performance.md and bench/plot.svg
#
# Configures the "bench" preset (Release, build/bench), builds with -j2, then
# runs bench/run.py. Results: build/bench/results/ (results.md holds every
# table, plot.svg the plot). Not part of the tests.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --preset bench >/dev/null
cmake --build build/bench -j2 --target generate_input time_runs baseline_typical baseline_tuned read_floor one_read_floor
cmake --build build/bench -j2 --target korvane ||
  echo "run.sh: korvane does not build; timing the yardsticks only" >&2
if grep -q '^benchmark_DIR:.*-NOTFOUND' build/bench/CMakeCache.txt; then
  echo "run.sh: Google Benchmark not found; no micro benchmarks" >&2
else
  for micro in micro_push_down micro_token_read; do
    cmake --build build/bench -j2 --target "$micro" ||
      echo "run.sh: $micro does not build" >&2
  done
fi
exec python3 bench/run.py --build-dir build/bench "$@"
