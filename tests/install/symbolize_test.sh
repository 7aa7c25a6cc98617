#!/usr/bin/env bash
# korvane-symbolize on real stops of korvane and of the test probe, and on
# inputs and programs it must refuse. Usage: symbolize_test.sh CASE.
# Environment: KORVANE, KORVANE_PROBE, KORVANE_SYMBOLIZE (the copy beside
# KORVANE), OTHER_PROGRAM (an ELF program with line tables that is not korvane).
source "$(dirname "$0")/check.sh"

readonly SYMBOLIZED='^  \$[0-9A-F]{8}  (.+) at (.+):([0-9]+)$'

# Checks a symbolized address line: the function's name holds FUNCTION, the
# file ends in FILE, and the source line there matches SOURCE.
ExpectPlace() {  # what, line, function, file, source regex
  if ! [[ "$2" =~ $SYMBOLIZED ]]; then
    Failed "$1: not a symbolized address line: [$2]"
    return
  fi
  local function="${BASH_REMATCH[1]}" file="${BASH_REMATCH[2]}" number="${BASH_REMATCH[3]}"
  [[ "$function" == *"$3"* ]] || Failed "$1: function [$function], expected $3"
  [[ "$file" == *"/$4" ]] || Failed "$1: file [$file], expected .../$4"
  if [[ -r "$file" ]]; then
    ExpectMatch "$1: $4:$number" "$5" "$(sed -n "${number}p" "$file")"
  else
    Failed "$1: cannot read $file"
  fi
}

# Runs a program in a scratch directory and keeps its report in $scratch/report.
Report() {
  mkdir -p "$scratch/run"
  (cd "$scratch/run" && "$@" >"$scratch/report")
}

Symbolize() {  # arguments of the symbolizer; input from $scratch/report
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" "$@" <"$scratch/report"
  mapfile -t lines <"$scratch/stdout"
}

# A message on stderr in one line, no output, the status.
ExpectRefusal() {  # what, status, message regex
  ExpectEq "$1: status" "$2" "$status"
  ExpectEq "$1: output" "" "$out"
  ExpectMatch "$1: message" "^korvane-symbolize: $3" "$err"
  ExpectEq "$1: message lines" 1 "$(wc -l <<<"$err")"
}

# The missing-input stop of korvane: the check after the open, called from
# the process entry; the program found beside the symbolizer.
Case_check_stop() {
  Report "$KORVANE"
  Symbolize
  ExpectEq status 0 "$status"
  ExpectEq lines 4 "${#lines[@]}"
  ExpectMatch headline '^Runtime error 2 at \$[0-9A-F]{8}$' "${lines[0]}"
  ExpectPlace location "${lines[1]}" "korvane::RunSolver()" solver/run_solver.cpp '^ *CheckIo\(\);'
  [[ "${lines[1]}" =~ $SYMBOLIZED ]] &&
    ExpectMatch "the line before the check" OpenForReading "$(sed -n "$((BASH_REMATCH[3] - 1))p" "${BASH_REMATCH[2]}")"
  ExpectPlace caller "${lines[2]}" "korvane::ProgramEntry(void (*)())" runtime/program_entry.cpp .
  ExpectEq "empty last line" "" "${lines[3]}"
}

# Stops from checks whose numbers faults have too: the code at the location,
# not the number, says that each is a stop, located at its check.
Case_shared_number_stops() {
  mkdir -p "$scratch/run"
  echo 100001 >"$scratch/run/korvane.in"
  Report "$KORVANE"
  Symbolize
  ExpectEq "capacity: status" 0 "$status"
  ExpectMatch "capacity: headline" '^Runtime error 201 at ' "${lines[0]}"
  ExpectPlace "capacity: location" "${lines[1]}" "korvane::RunSolver()" solver/run_solver.cpp \
    'StopRunAtCaller\(RANGE_CHECK_ERROR\)'

  # A link whose target's name is longer than a file name may be: the open
  # fails with "file name too long".
  rm -f "$scratch/run/korvane.in"
  ln -s "$(printf 'n%.0s' {1..300})" "$scratch/run/korvane.in"
  Report "$KORVANE"
  Symbolize
  ExpectEq "name too long: status" 0 "$status"
  ExpectMatch "name too long: headline" '^Runtime error 206 at ' "${lines[0]}"
  ExpectPlace "name too long: location" "${lines[1]}" "korvane::RunSolver()" solver/run_solver.cpp '^ *CheckIo\(\);'
  [[ "${lines[1]}" =~ $SYMBOLIZED ]] &&
    ExpectMatch "name too long: the line before the check" OpenForReading \
      "$(sed -n "$((BASH_REMATCH[3] - 1))p" "${BASH_REMATCH[2]}")"

  # The same numbers from the probe: a stop, and a fault (an underflow).
  Report "$KORVANE_PROBE" stop 201
  Symbolize -e "$KORVANE_PROBE"
  ExpectPlace "probe stop 201: location" "${lines[1]}" "korvane::RunSolver()" tests/runtime/probe/probe_solver.cpp \
    'StopRunAtCaller\(number\)'
  Report "$KORVANE_PROBE" float-underflow
  Symbolize -e "$KORVANE_PROBE"
  ExpectMatch "probe underflow: headline" '^Runtime error 206 at ' "${lines[0]}"
  ExpectPlace "probe underflow: location" "${lines[1]}" FloatUnderflow tests/runtime/probe/probe_faults_posix.cpp \
    'floatTiny \* floatTiny'
}

# A fault: its location is the faulting statement itself.
Case_fault() {
  Report "$KORVANE_PROBE" null
  Symbolize -e "$KORVANE_PROBE"
  ExpectEq status 0 "$status"
  ExpectEq lines 5 "${#lines[@]}"
  ExpectMatch headline '^Runtime error 216 at ' "${lines[0]}"
  ExpectPlace location "${lines[1]}" WriteThroughNull tests/runtime/probe/probe_faults.cpp '\*nullTarget = 1'
  ExpectPlace caller "${lines[2]}" "korvane::RunSolver()" tests/runtime/probe/probe_solver.cpp 'WriteThroughNull\(\)'
  ExpectPlace entry "${lines[3]}" "korvane::ProgramEntry(void (*)())" runtime/program_entry.cpp .
}

# A division by zero under nested calls: each caller's line is its call.
Case_deep_walk() {
  Report "$KORVANE_PROBE" deep 3
  Symbolize -e "$KORVANE_PROBE"
  ExpectEq lines 7 "${#lines[@]}"
  ExpectPlace location "${lines[1]}" "Nest(int)" tests/runtime/probe/probe_faults.cpp 'NEST_FAULT\(\)'
  for i in 2 3; do
    ExpectPlace "caller $i" "${lines[i]}" "Nest(int)" tests/runtime/probe/probe_faults.cpp 'Nest\(depth - 1\)'
  done
  ExpectPlace solver "${lines[4]}" "korvane::RunSolver()" tests/runtime/probe/probe_solver.cpp 'Nest\('
  ExpectPlace entry "${lines[5]}" "korvane::ProgramEntry(void (*)())" runtime/program_entry.cpp .
}

# The longest report: 257 caller lines, all named, in one short run.
Case_long_walk() {
  Report "$KORVANE_PROBE" deep 300
  ExpectEq "report lines" 260 "$(wc -l <"$scratch/report")"
  Symbolize -e "$KORVANE_PROBE"
  ExpectEq status 0 "$status"
  ExpectEq lines 260 "${#lines[@]}"
  ExpectEq "named location and callers" 258 "$(grep -c -E '^  \$[0-9A-F]{8}  korvane::probe::Nest\(int\) at .*probe_faults\.cpp:[0-9]+$' <<<"$out")"
}

# CR LF and LF line ends give the same result, and so do a file operand and
# a report amid other lines.
Case_line_ends() {
  Report "$KORVANE_PROBE" deep 2
  Symbolize -e "$KORVANE_PROBE"
  cp "$scratch/stdout" "$scratch/expected"
  ExpectMatch "report ends lines with CR LF" $'\r$' "$(head -1 "$scratch/report")"
  tr -d '\r' <"$scratch/report" >"$scratch/lf"
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" -e "$KORVANE_PROBE" lf
  cmp -s "$scratch/expected" "$scratch/stdout" || Failed "LF report: [$out]"
  { echo "status 200 in run 7"; cat "$scratch/report"; echo "done"; } >"$scratch/amid"
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" -e "$KORVANE_PROBE" - <"$scratch/amid"
  { echo "status 200 in run 7"; cat "$scratch/expected"; echo "done"; } >"$scratch/expected-amid"
  cmp -s "$scratch/expected-amid" "$scratch/stdout" || Failed "report amid other lines: [$out]"
}

# An address in no function is ??; the others are still named.
Case_unresolvable() {
  Report "$KORVANE"
  sed '2s/\$[0-9A-F]*/$7FFFFFF0/' "$scratch/report" >"$scratch/edited"
  mv "$scratch/edited" "$scratch/report"
  Symbolize
  ExpectEq status 0 "$status"
  ExpectEq location '  $7FFFFFF0  ??' "${lines[1]}"
  ExpectPlace caller "${lines[2]}" "korvane::ProgramEntry(void (*)())" runtime/program_entry.cpp .
}

# A report that no address of the program explains: another build.
Case_wrong_build() {
  printf 'Runtime error 2 at $7FFFFF00\r\n  $7FFFFF00\r\n  $7FFFFF10\r\n\r\n' >"$scratch/report"
  Symbolize
  ExpectEq status 1 "$status"
  ExpectMatch "still printed" '^  \$7FFFFF00  \?\?$' "${lines[1]}"
  ExpectMatch message "none of the addresses lies in one of its functions" "$err"
}

Case_stripped() {
  Report "$KORVANE"
  cp "$KORVANE" "$scratch/korvane"
  strip "$scratch/korvane"
  Symbolize -e "$scratch/korvane"
  ExpectRefusal stripped 1 ".*/korvane: no line tables"
  strip --strip-debug -o "$scratch/korvane" "$KORVANE"
  Symbolize -e "$scratch/korvane"
  ExpectRefusal "stripped of debug sections" 1 ".*/korvane: no line tables"
}

Case_not_korvane() {
  Report "$KORVANE"
  Symbolize -e "$OTHER_PROGRAM"
  ExpectRefusal "another program" 1 ".*: not a korvane program"
  Symbolize -e "$scratch/report"
  ExpectRefusal "a text file" 1 ".*/report: not an ELF program"
  Symbolize -e "$scratch/missing"
  ExpectRefusal "a missing file" 1 ".*/missing: no such readable file"
}

Case_no_report() {
  echo "no report here" >"$scratch/report"
  Symbolize
  ExpectRefusal "text without a report" 2 "no stop report"
  : >"$scratch/report"
  Symbolize
  ExpectRefusal "empty input" 2 "no stop report"
  Symbolize --frobnicate
  ExpectEq "unknown option" 2 "$status"
  Symbolize -e
  ExpectRefusal "option without its value" 2 "-e needs a program"
}

# Without -e: the korvane beside the real file of the symbolizer, else the
# one on PATH, else a message.
Case_default_program() {
  Report "$KORVANE"
  mkdir "$scratch/links" "$scratch/alone"
  ln -s "$KORVANE_SYMBOLIZE" "$scratch/links/korvane-symbolize"
  cp "$KORVANE_SYMBOLIZE" "$scratch/alone/"
  RunIn "$scratch" "$scratch/links/korvane-symbolize" report
  ExpectEq "through a link" 0 "$status"
  ExpectMatch "through a link" 'korvane::RunSolver\(\)' "$out"
  RunIn "$scratch" env PATH="$(dirname "$KORVANE"):$PATH" "$scratch/alone/korvane-symbolize" report
  ExpectEq "from PATH" 0 "$status"
  ExpectMatch "from PATH" 'korvane::RunSolver\(\)' "$out"
  if ! PATH=/usr/bin:/bin command -v korvane >/dev/null; then
    RunIn "$scratch" env PATH=/usr/bin:/bin "$scratch/alone/korvane-symbolize" report
    ExpectRefusal "nowhere" 1 "no korvane beside .* or on PATH"
  fi
}

"Case_$1"
Finish
