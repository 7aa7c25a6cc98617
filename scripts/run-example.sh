#!/usr/bin/env bash
# Builds korvane and runs it on an example input (default: examples/small.in)
# in a scratch directory, then shows korvane.out and the exit status.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
example=${1:-examples/small.in}

cmake --preset program >/dev/null
cmake --build --preset program -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example" "$work/korvane.in"
status=0
(cd "$work" && "$OLDPWD/build/program/korvane") || status=$?
echo "input:  $example"
if [[ -f "$work/korvane.out" ]]; then echo "korvane.out: $(tr -d '\r' < "$work/korvane.out")"; fi
echo "exit status: $status"
