#!/usr/bin/env bash
# The manual pages render without a warning from groff or mandoc, keep the
# sections in the order of man-pages(7), and agree with the README: the
# version, every exit status of facts/ and every command of the README's
# many-inputs example.
source "$(dirname "$0")/check.sh"
page="$KORVANE_SOURCE/doc/korvane.1"
readme="$KORVANE_SOURCE/README.md"

# groff renders the pages for every check; mandoc only lints them, and
# without it the rest still runs and the test ends as skipped, saying why.
command -v groff >/dev/null || { echo "SKIPPED: groff is missing: bash scripts/deps.sh installs it" >&2; exit 77; }
haveMandoc=$(command -v mandoc >/dev/null && echo yes)
# Page, then its sections in order.
PAGES=(
  "korvane|NAME SYNOPSIS DESCRIPTION STOP_REPORT EXIT_STATUS ENVIRONMENT FILES NOTES EXAMPLES REPORTING_BUGS SEE_ALSO"
  "korvane-symbolize|NAME SYNOPSIS DESCRIPTION OPTIONS EXIT_STATUS ENVIRONMENT FILES EXAMPLES REPORTING_BUGS SEE_ALSO"
  "korvane-batch|NAME SYNOPSIS DESCRIPTION OPTIONS OUTPUT STATUSES EXIT_STATUS ENVIRONMENT FILES EXAMPLES SEE_ALSO"
  "korvane-slurm-array|NAME SYNOPSIS DESCRIPTION EXIT_STATUS ENVIRONMENT EXAMPLES SEE_ALSO"
)
for entry in "${PAGES[@]}"; do
  IFS='|' read -r name sections <<<"$entry"
  file="$KORVANE_SOURCE/doc/$name.1"
  ExpectEq "$name: groff -man -ww -z" "" "$(groff -man -ww -z "$file" 2>&1)"
  [[ -z "$haveMandoc" ]] || ExpectEq "$name: mandoc -T lint" "" "$(mandoc -T lint "$file" 2>&1)"
  ExpectMatch "$name: version" "^\\.TH ${name^^} 1 [0-9-]+ \"korvane $KORVANE_VERSION\"" "$(sed 's/\\-/-/g' "$file" | head -1)"
  ExpectEq "$name: sections" "$sections" "$(sed -n 's/^\.SH //p' "$file" | tr ' ' _ | paste -s -d ' ')"
done

# The array's command, as the page shows it, is one a user can type.
ExpectMatch "korvane-slurm-array: synopsis" " sbatch --array=0-M korvane-slurm-array list \\[chunk\\] " \
  "$(groff -man -Tascii -rLL=1000n -P-cbou "$KORVANE_SOURCE/doc/korvane-slurm-array.1" 2>/dev/null | tr -s ' \n' '  ')"

# Facts a reader of the page must find, whatever the wording around them.
flatPage=$(groff -man -Tascii -rLL=1000n -P-cbou "$page" 2>/dev/null | tr -s ' \n' '  ')
FACTS=(
  "Command-line arguments are ignored: even korvane --help runs the program"
  "exits with 129, the same number a shell gives a process ended by SIGHUP. Only the report tells them apart."
  "ENVIRONMENT None is read."
  "a run killed between emptying it and writing the total leaves it empty"
)
for fact in "${FACTS[@]}"; do
  [[ "$flatPage" == *"$fact"* ]] || Failed "korvane.1 does not say: [$fact]"
done

# The page as plain text, on lines long enough that nothing wraps.
text=$(groff -man -Tascii -rLL=1000n -P-cbou "$page" 2>/dev/null)
flat=$(tr -s ' \n' '  ' <<<"$text")

# Every row of the exit statuses (facts/exit_statuses.txt, whence the README's
# table comes too) is in the page, and the page lists no other.
rows=0
while IFS='|' read -r statusText _ meaning; do
  statusText=$(Trim "$statusText")
  meaning=$(Trim "${meaning//\`/}")
  [[ "$flat" == *" $statusText $meaning"* ]] || Failed "exit status $statusText: [$meaning] is not in the page"
  rows=$((rows + 1))
done < <(grep -v -E '^ *(#|$)' "$KORVANE_SOURCE/facts/exit_statuses.txt")
ExpectEq "exit status rows" "$rows" "$(sed -n '/^\.SH EXIT STATUS/,/^\.SH /p' "$page" | grep -c '^\.TP')"
[[ $rows -gt 0 ]] || Failed "no exit statuses in facts/exit_statuses.txt"

# The fault numbers the page lists are those of the report's facts, as the
# build wrote them for the symbolizer.
generated=$(python3 -c 'import json, sys; print(*json.load(open(sys.argv[1]))["fault_numbers"])' \
  "$KORVANE_BUILD/generated/report_facts.json")
symbolizerFlat=$(groff -man -Tascii -rLL=1000n -P-cbou "$KORVANE_SOURCE/doc/korvane-symbolize.1" 2>/dev/null | tr -s ' \n' '  ')
listed=$(sed -n "s/.*The numbers \([0-9, and]*\) are faults' .*/\1/p" <<<"$symbolizerFlat" | tr -s ', and' ' ')
ExpectEq "fault numbers in the page" "$generated" "$listed"

# The README's tested many-inputs block, command by command.
commands=0
while IFS= read -r line; do
  line=$(sed 's/^ *//; s/ *$//' <<<"$line")
  grep -q -F -x -e "$line" < <(sed 's/^ *//; s/ *$//' <<<"$text") || Failed "many inputs: [$line] is not in the page"
  commands=$((commands + 1))
done < <(sed -n '/^<!-- tests\/install\/many_inputs_test.sh/,/^```$/p' "$readme" | sed '1,2d;$d')
ExpectEq "many-inputs lines" 2 "$commands"
if [[ -z "$haveMandoc" && $failures -eq 0 ]]; then
  echo "SKIPPED: mandoc is missing, the pages were not linted: bash scripts/deps.sh test installs it" >&2
  exit 77
fi
Finish
