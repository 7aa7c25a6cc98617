#!/usr/bin/env bash
# What korvane-batch costs per input against a bare loop that forks and
# executes korvane in each directory, and against the same loop started
# with posix_spawn: 5,000 directories of 20 values, one and two runs at
# once, interleaved rounds, medians and their ratios (the goal is at most
# 1.3 against the bare loop). Not part of the tests.
#
#   bash bench/batch_cost.sh [DIRECTORIES [ROUNDS]]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
cmake --preset bench >/dev/null
cmake --build build/bench -j2 --target korvane korvane-batch batch_cost
exec build/bench/bench/batch_cost build/bench/korvane build/bench/korvane-batch "$@"
