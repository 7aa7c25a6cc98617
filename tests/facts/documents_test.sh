#!/usr/bin/env bash
# facts/generate_docs.py over a copy of the tree whose documents or facts are
# broken: each is refused with status 1 and a message that names it, never
# a traceback, and nothing is written. Environment: KORVANE_SOURCE.
source "$KORVANE_SOURCE/tests/install/check.sh"
copy="$scratch/a clone"
mkdir -p "$copy/facts" "$copy/host" "$copy/doc"
cp "$KORVANE_SOURCE"/facts/*.py "$KORVANE_SOURCE"/facts/*.txt "$copy/facts/"
cp "$KORVANE_SOURCE/host/platforms.py" "$KORVANE_SOURCE/host/platforms.txt" "$copy/host/"
cp "$KORVANE_SOURCE/README.md" "$copy/"
cp "$KORVANE_SOURCE/doc/korvane.1" "$KORVANE_SOURCE/doc/korvane-symbolize.1" "$copy/doc/"
RunIn "$copy" python3 -B facts/generate_docs.py --check
ExpectEq "the copy: status" 0 "$status"
RunIn "$copy" python3 -B facts/generate_docs.py --nope
ExpectEq "an unknown option: status" 2 "$status"
ExpectEq "an unknown option: usage" "usage: generate_docs.py [--check]" "$err"

# file to break @ sed script @ the message after "generate_docs.py: "
CASES=(
  "README.md               @ /^<!-- end exit-statuses -->/d   @ README.md: not one part exit-statuses between"
  "doc/korvane-symbolize.1 @ /begin fault-numbers/d           @ doc/korvane-symbolize.1: not one part fault-numbers between"
  "facts/exit_statuses.txt @ s/^0   /zero/                    @ .*facts/exit_statuses.txt: not statuses: zero"
  "facts/programs.txt      @ s/^korvane  *[|]/korvane /       @ .*facts/programs.txt:[0-9]+: not 2 columns separated by [|]"
)
for entry in "${CASES[@]}"; do
  IFS='@' read -r file script message <<<"$entry"
  file=$(Trim "$file")
  message=$(Trim "$message")
  cp "$copy/$file" "$scratch/kept"
  sed -i "$(Trim "$script")" "$copy/$file"
  cmp -s "$copy/$file" "$scratch/kept" && Failed "$file: the case breaks nothing"
  for mode in --check write; do
    RunIn "$copy" python3 -B facts/generate_docs.py ${mode/write/}
    ExpectEq "$file $mode: status" 1 "$status"
    ExpectMatch "$file $mode: message" "^generate_docs.py: $message" "$err"
  done
  cp "$scratch/kept" "$copy/$file"
done
ExpectEq "nothing written" "" "$(cd "$copy" && for f in README.md doc/korvane.1 doc/korvane-symbolize.1; do cmp -s "$f" "$KORVANE_SOURCE/$f" || echo "$f"; done)"
Finish
