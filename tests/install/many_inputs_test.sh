#!/usr/bin/env bash
# Runs the README's many-inputs block, as it stands, on a few directories
# with korvane on PATH: each directory gets its result, report and status,
# and the block lists exactly the runs that stopped.
source "$(dirname "$0")/check.sh"
block=$(sed -n '/^<!-- tests\/install\/many_inputs_test.sh/,/^```$/p' "$KORVANE_SOURCE/README.md" | sed '1,2d;$d')
[[ -n "$block" ]] || { Failed "no many-inputs block in README.md"; Finish; }

# Directory, korvane.in, then what each run must leave: status, korvane.out
# (- for none), and the start of its report.
CASES=(
  "ok       | 4\r\n1 2 3 4\r\n | 0   | 19\r\n | "
  "empty    |                | 0   | 0\r\n  | "
  "bad      | 2\n7 1q\n      | 106 | -      | Runtime error 106 at \$"
  "capacity | 100001\n1\n    | 201 | -      | Runtime error 201 at \$"
  "spaced name | 3\n5 5 5\n   | 0   | 25\r\n | "
)
for entry in "${CASES[@]}"; do
  IFS='|' read -r dir input _ <<<"$entry"
  dir=$(Trim "$dir")
  mkdir -p "$scratch/inputs/$dir"
  printf "$(Trim "$input")" >"$scratch/inputs/$dir/korvane.in"
done
mkdir -p "$scratch/inputs/no input"

RunIn "$scratch" env PATH="$(dirname "$KORVANE"):$PATH" bash -c "$block"
ExpectEq "block status" 0 "$status"
ExpectEq "listed stops" $'inputs/bad/korvane.status:106\ninputs/capacity/korvane.status:201' "$(sort <<<"$out")"
ExpectEq "block stderr" "" "$err"

for entry in "${CASES[@]}"; do
  IFS='|' read -r dir _ expectedStatus expectedOut reportStart <<<"$entry"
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
ExpectEq "directory without input" "" "$(ls "$scratch/inputs/no input")"
Finish
