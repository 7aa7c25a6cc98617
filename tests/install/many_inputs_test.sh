#!/usr/bin/env bash
# Runs the README's many-inputs block, as it stands, on a few directories
# with korvane and korvane-batch on PATH: each directory gets its result,
# report and status, and the results file has a line for each run. It runs
# with an exported CDPATH that leads to a decoy tree, over a directory whose
# name holds a line end, and a second time after the inputs changed: a run
# that stops then leaves no korvane.out from the run before.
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
# and checks its results file, sorted, without the milliseconds.
RunBlock() {  # expected results lines, sorted
  (cd "$scratch" && env PATH="$(dirname "$KORVANE"):$PATH" CDPATH="$scratch/decoy" bash -c "$block" \
    >"$scratch/summary" 2>"$scratch/stderr")
  ExpectEq "block status (runs stopped)" 1 "$?"
  ExpectEq "block stderr" "" "$(cat "$scratch/stderr")"
  ExpectEq "results" "$(printf "$1" | Bytes)" \
    "$(sed '1d; s/\t[0-9]*$//; s/\(Runtime error [0-9]* at \$\)[0-9A-F]\{8\}$/\1/' "$scratch/results.tsv" | LC_ALL=C sort | Bytes)"
}
Bytes() { od -An -c; }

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

RunBlock 'inputs/bad\t106\tRuntime error 106 at $\ninputs/capacity\t201\tRuntime error 201 at $\ninputs/empty\t0\t0\ninputs/ok\t0\t19\ninputs/spaced name\t0\t25\ninputs/two\\nlines\t106\tRuntime error 106 at $\n' 
CheckRuns "${FIRST[@]}"
ExpectEq "directory without input" "" "$(ls "$scratch/inputs/no input")"
ExpectEq "decoy tree" "korvane.in" "$(ls "$scratch/decoy/inputs/ok")"

WriteInputs "${SECOND[@]}"
RunBlock 'inputs/bad\t0\t19\ninputs/capacity\t201\tRuntime error 201 at $\ninputs/empty\t0\t0\ninputs/ok\t106\tRuntime error 106 at $\ninputs/spaced name\t0\t25\ninputs/two\\nlines\t106\tRuntime error 106 at $\n' 
CheckRuns "${SECOND[@]}"
Finish
