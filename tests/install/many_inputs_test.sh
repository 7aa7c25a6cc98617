#!/usr/bin/env bash
# Runs the README's many-inputs block, as it stands, on a few directories
# with korvane on PATH: each directory gets its result, report and status,
# and the block lists exactly the runs that stopped. It runs with an exported
# CDPATH that leads to a decoy tree, over a directory whose name holds a line
# end, and a second time after the inputs changed: a run that stops then
# leaves no korvane.out from the run before.
source "$(dirname "$0")/check.sh"
block=$(sed -n '/^<!-- tests\/install\/many_inputs_test.sh/,/^```$/p' "$KORVANE_SOURCE/README.md" | sed '1,2d;$d')
[[ -n "$block" ]] || { Failed "no many-inputs block in README.md"; Finish; }

readonly NEWLINE_DIR=$'two\nlines'
# Directory, korvane.in, then what each run must leave: status, korvane.out
# (- for none), and the start of its report. The second run swaps the
# inputs of "ok" and "bad".
FIRST=(
  "ok       | 4\r\n1 2 3 4\r\n | 0   | 19\r\n | "
  "empty    |                | 0   | 0\r\n  | "
  "bad      | 2\n7 1q\n      | 106 | -      | Runtime error 106 at \$"
  "capacity | 100001\n1\n    | 201 | -      | Runtime error 201 at \$"
  "spaced name | 3\n5 5 5\n   | 0   | 25\r\n | "
  "$NEWLINE_DIR | 1\n-\n     | 106 | -      | Runtime error 106 at \$"
)
SECOND=(
  "ok       | 2\n7 1q\n      | 106 | -      | Runtime error 106 at \$"
  "bad      | 4\r\n1 2 3 4\r\n | 0   | 19\r\n | "
  "$NEWLINE_DIR | 1\n-\n     | 106 | -      | Runtime error 106 at \$"
)

WriteInputs() {  # cases...
  local entry dir input
  for entry in "$@"; do
    IFS='|' read -r -d '' dir input _ <<<"$entry"
    dir=$(Trim "$dir")
    mkdir -p "$scratch/inputs/$dir"
    printf "$(Trim "$input")" >"$scratch/inputs/$dir/korvane.in"
  done
}

# Runs the block with korvane on PATH and CDPATH leading to the decoy tree,
# and checks its listing: the status files of the runs that stopped, NUL-ended.
RunBlock() {  # expected listing, NUL-separated
  (cd "$scratch" && env PATH="$(dirname "$KORVANE"):$PATH" CDPATH="$scratch/decoy" bash -c "$block" \
    >"$scratch/listing" 2>"$scratch/stderr")
  ExpectEq "block status" 0 "$?"
  ExpectEq "listed stops" "$(printf "$1" | od -c)" "$(sort -z <"$scratch/listing" | od -c)"
  ExpectEq "block stderr" "" "$(cat "$scratch/stderr")"
}

CheckRuns() {  # cases...
  local entry dir expectedStatus expectedOut reportStart
  for entry in "$@"; do
    IFS='|' read -r -d '' dir _ expectedStatus expectedOut reportStart <<<"$entry"
    dir="$scratch/inputs/$(Trim "$dir")"
    ExpectEq "$dir status" "$(Trim "$expectedStatus")" "$(cat "$dir/korvane.status")"
    expectedOut=$(Trim "$expectedOut")
    if [[ "$expectedOut" == "-" ]]; then
      [[ ! -e "$dir/korvane.out" ]] || Failed "$dir: korvane.out after a stop"
    else
      ExpectEq "$dir korvane.out" "$(printf "$expectedOut" | od -c)" "$(od -c <"$dir/korvane.out")"
    fi
    reportStart=$(Trim "$reportStart")
    if [[ -z "$reportStart" ]]; then
      ExpectEq "$dir report" 0 "$(stat -c %s "$dir/korvane.report")"
    else
      ExpectMatch "$dir report" "^${reportStart//\$/\\\$}[0-9A-F]{8}"$'\r' "$(head -1 "$dir/korvane.report")"
    fi
  done
}

WriteInputs "${FIRST[@]}"
mkdir -p "$scratch/inputs/no input"
# A `cd inputs/ok` that searched CDPATH would land here.
mkdir -p "$scratch/decoy/inputs/ok"
cp "$scratch/inputs/ok/korvane.in" "$scratch/decoy/inputs/ok/"

RunBlock "inputs/bad/korvane.status\0inputs/capacity/korvane.status\0inputs/two\nlines/korvane.status\0"
CheckRuns "${FIRST[@]}"
ExpectEq "directory without input" "" "$(ls "$scratch/inputs/no input")"
ExpectEq "decoy tree" "korvane.in" "$(ls "$scratch/decoy/inputs/ok")"

WriteInputs "${SECOND[@]}"
RunBlock "inputs/capacity/korvane.status\0inputs/ok/korvane.status\0inputs/two\nlines/korvane.status\0"
CheckRuns "${SECOND[@]}"
Finish
