#!/usr/bin/env bash
# korvane-symbolize on real stops of korvane and of the test probe, and on
# inputs and programs it must refuse. Usage: symbolize_test.sh CASE.
# Environment: KORVANE, KORVANE_PROBE, KORVANE_SYMBOLIZE (the copy beside
# KORVANE), OTHER_PROGRAM (an ELF program with line tables that is not korvane),
# KORVANE_EMULATOR (what runs a cross build's programs here, or empty), STRIP
# (the strip of the programs' machine),
# KORVANE_WINDOWS_X64 and KORVANE_WINDOWS_X86 (the Windows build trees, which
# the Windows cases need) and WINDOWS_X64_TRIPLE and WINDOWS_X86_TRIPLE (the
# prefixes of their binutils), KORVANE_BUILD (whose report_facts.json names
# every build's image and binutils), WINE and WINE_PREFIX (to run the 64-bit one).
source "$(dirname "$0")/check.sh"

readonly SYMBOLIZED='^  \$[0-9A-F]{8}  (.+) at (.+):([0-9]+)$'

# Checks a symbolized address line: the function's name holds FUNCTION, the
# file is FILE as named from the source tree (the build records no
# directory of its machine), and the source line there matches SOURCE.
ExpectPlace() {  # what, line, function, file, source regex
  if ! [[ "$2" =~ $SYMBOLIZED ]]; then
    Failed "$1: not a symbolized address line: [$2]"
    return
  fi
  local function="${BASH_REMATCH[1]}" file="${BASH_REMATCH[2]}" number="${BASH_REMATCH[3]}"
  [[ "$function" == *"$3"* ]] || Failed "$1: function [$function], expected $3"
  [[ "$file" == "$4" ]] || Failed "$1: file [$file], expected $4"
  if [[ -r "$KORVANE_SOURCE/$file" ]]; then
    ExpectMatch "$1: $4:$number" "$5" "$(sed -n "${number}p" "$KORVANE_SOURCE/$file")"
  else
    Failed "$1: cannot read $file"
  fi
}

# Runs a program in a scratch directory (a cross build's under its emulator)
# and keeps its report in $scratch/report.
Report() {
  mkdir -p "$scratch/run"
  (cd "$scratch/run" && ${KORVANE_EMULATOR:+"$KORVANE_EMULATOR"} "$@" >"$scratch/report")
}

# The lines and out without the CRs of their line ends: line_ends checks those.
Symbolize() {  # arguments of the symbolizer; input from $scratch/report
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" "$@" <"$scratch/report"
  mapfile -t lines < <(tr -d '\r' <"$scratch/stdout")
  out=${out//$'\r'/}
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
    ExpectMatch "the line before the check" OpenForReading "$(sed -n "$((BASH_REMATCH[3] - 1))p" "$KORVANE_SOURCE/${BASH_REMATCH[2]}")"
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
      "$(sed -n "$((BASH_REMATCH[3] - 1))p" "$KORVANE_SOURCE/${BASH_REMATCH[2]}")"

  # The same numbers from the probe: a stop, and a fault (an underflow),
  # which no build run under an emulator raises (64-bit ARM and RISC-V trap
  # no floating-point exception, and QEMU raises no x87 one).
  Report "$KORVANE_PROBE" stop 201
  Symbolize -e "$KORVANE_PROBE"
  ExpectPlace "probe stop 201: location" "${lines[1]}" "korvane::RunSolver()" tests/runtime/probe/probe_solver.cpp \
    'StopRunAtCaller\(number\)'
  [[ -z "${KORVANE_EMULATOR:-}" ]] || return 0
  Report "$KORVANE_PROBE" float-underflow
  Symbolize -e "$KORVANE_PROBE"
  ExpectMatch "probe underflow: headline" '^Runtime error 206 at ' "${lines[0]}"
  ExpectPlace "probe underflow: location" "${lines[1]}" FloatUnderflow tests/runtime/probe/probe_faults_unix.cpp \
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

# Each line is printed with the line end it came with: CR LF stays CR LF,
# LF stays LF, with the same text; so do a file operand and a report amid
# other lines.
Case_line_ends() {
  Report "$KORVANE_PROBE" deep 2
  Symbolize -e "$KORVANE_PROBE"
  cp "$scratch/stdout" "$scratch/expected"
  ExpectMatch "report ends lines with CR LF" $'\r$' "$(head -1 "$scratch/report")"
  ExpectEq "CR LF report: lines" 6 "$(wc -l <"$scratch/expected")"
  ExpectEq "CR LF report: lines ending in CR LF" 6 "$(grep -c $'\r$' "$scratch/expected")"
  ExpectEq "CR LF report: CRs" 6 "$(tr -cd '\r' <"$scratch/expected" | wc -c)"
  tr -d '\r' <"$scratch/report" >"$scratch/lf"
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" -e "$KORVANE_PROBE" lf
  tr -d '\r' <"$scratch/expected" | cmp -s - "$scratch/stdout" || Failed "LF report: [$out]"
  { echo "status 200 in run 7"; cat "$scratch/report"; echo "done"; } >"$scratch/amid"
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" -e "$KORVANE_PROBE" - <"$scratch/amid"
  { echo "status 200 in run 7"; cat "$scratch/expected"; echo "done"; } >"$scratch/expected-amid"
  cmp -s "$scratch/expected-amid" "$scratch/stdout" || Failed "report amid other lines: [$out]"
}

# A report cut after its first line: the headline's place is resolved, a
# stop's at its check, a fault's at the faulting statement. The undefined
# instruction opens its function's code: one byte back would name the line
# that opens the function instead of the instruction's.
Case_headline_only() {
  local program action function file source
  while IFS='|' read -r program action function file source; do
    rm -rf "$scratch/run"
    Report "${!program}" $action
    head -n 1 "$scratch/report" >"$scratch/headline"
    mv "$scratch/headline" "$scratch/report"
    Symbolize -e "${!program}"
    ExpectEq "$file: status" 0 "$status"
    ExpectEq "$file: lines" 1 "${#lines[@]}"
    ExpectEq "$file: line end" "$(printf '\r\n' | od -An -c)" "$(tail -c 2 "$scratch/stdout" | od -An -c)"
    if [[ "${lines[0]}" =~ ^Runtime\ error\ [0-9]+\ at\ \$[0-9A-F]{8}(.*)$ ]]; then
      ExpectPlace "$file: headline" "  \$00000000${BASH_REMATCH[1]}" "$function" "$file" "$source"
    else
      Failed "$file: not a headline: [${lines[0]}]"
    fi
  done <<'END'
KORVANE||korvane::RunSolver()|solver/run_solver.cpp|^ *CheckIo\(\);
KORVANE_PROBE|null|WriteThroughNull|tests/runtime/probe/probe_faults.cpp|\*nullTarget = 1
KORVANE_PROBE|illegal|ExecuteUndefined|tests/runtime/probe/probe_faults.cpp|EXECUTE_UNDEFINED\(\)
END
}

# Options: -- ends them, an unknown one is named on the standard error
# above the usage, and one report file at most.
Case_options() {
  Report "$KORVANE"
  cp "$scratch/report" "$scratch/--help"
  local what arguments expected message
  while IFS='|' read -r what arguments expected message; do
    Symbolize $arguments
    ExpectEq "$what: status" "$expected" "$status"
    if [[ $expected -eq 0 ]]; then
      ExpectMatch "$what: output" 'korvane::RunSolver\(\)' "$out"
    else
      ExpectEq "$what: output" "" "$out"
      ExpectMatch "$what: message" "$message" "$(head -n 1 <<<"$err")"
    fi
  done <<'END'
a file named like an option after --|-- --help|0|
standard input after --|-- -|0|
unknown long option|--frobnicate|2|^korvane-symbolize: unknown option --frobnicate$
unknown short option|-x|2|^korvane-symbolize: unknown option -x$
two files|report -- --help|2|^korvane-symbolize: one report file at most$
an option's name after --|-- report -e|2|^korvane-symbolize: one report file at most$
END
  Symbolize --frobnicate
  ExpectMatch "unknown option: usage" $'\nusage: korvane-symbolize ' "$err"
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

  # A fault outside the program's code, as in a library's function.
  Report "$KORVANE_PROBE" null
  sed -i '1,2s/\$[0-9A-F]\{8\}/$7FFFFFF0/' "$scratch/report"
  Symbolize -e "$KORVANE_PROBE"
  ExpectEq "fault outside: status" 0 "$status"
  ExpectEq "fault outside: location" '  $7FFFFFF0  ??' "${lines[1]}"
  ExpectPlace "fault outside: caller" "${lines[2]}" "korvane::RunSolver()" tests/runtime/probe/probe_solver.cpp \
    'WriteThroughNull\(\)'
}

# A report that no address of the program explains: another build.
Case_wrong_build() {
  printf 'Runtime error 2 at $7FFFFF00\r\n  $7FFFFF00\r\n  $7FFFFF10\r\n\r\n' >"$scratch/report"
  Symbolize
  ExpectEq status 1 "$status"
  ExpectMatch "still printed" '^  \$7FFFFF00  \?\?$' "${lines[1]}"
  ExpectMatch message "none of the addresses lies in one of its functions" "$err"
}

# Reports of one program given another: the probe's to korvane, korvane's to
# the probe. Each is refused: before anything is printed where the addresses
# land in the reader's functions; where they all fall outside them (the
# sanitizer build's korvane begins its code above the whole of the probe's),
# after lines that resolve nothing.
Case_other_build() {
  local writer reader action
  while IFS='|' read -r writer action reader; do
    rm -rf "$scratch/run"
    Report "${!writer}" $action
    Symbolize -e "${!reader}"
    if [[ "$err" == *"none of the addresses lies in one of its functions"* ]]; then
      ExpectEq "$writer $action to $reader: status" 1 "$status"
      ExpectEq "$writer $action to $reader: lines resolved" 0 \
        "$(grep '^  \$' <<<"$out" | grep -c -v '  ??$' || true)"
    else
      ExpectRefusal "$writer $action to $reader" 1 ".*: not the build that wrote the report: "
    fi
  done <<'END'
KORVANE||KORVANE_PROBE
KORVANE_PROBE|stop 2|KORVANE
KORVANE_PROBE|deep 3|KORVANE
KORVANE_PROBE|null|KORVANE
END

  # A fault with no caller line (its frame link was spoilt), one byte on:
  # inside the faulting instruction (a division where it traps, else a
  # write through a null pointer: the probe's nest fault).
  Report "$KORVANE_PROBE" broken-link
  local place number
  place=$(sed -n '1s/.*\$//p' "$scratch/report" | tr -d '\r')
  number=$(sed -n '1s/^Runtime error \([0-9]*\) .*/\1/p' "$scratch/report")
  [[ "$number" == 200 || ( -n "${KORVANE_EMULATOR:-}" && "$number" == 216 ) ]] ||
    Failed "broken link: the probe's nest fault stopped with [$number]"
  printf -v place '%08X' $((16#$place + 1))
  sed -i "s/\\\$[0-9A-F]\\{8\\}/\$$place/" "$scratch/report"
  Symbolize -e "$KORVANE_PROBE"
  ExpectRefusal "a fault inside an instruction" 1 ".*: not the build that wrote the report: fault $number at \\\$$place is inside"
}

# korvane built for debugging, given the reports of the release build: the
# stops of missing input, a bad token and the capacity; the first two also
# cut after the headline, whose place must follow a check. (201 is also a
# fault's number, and a fault may lie at any instruction.)
Case_debug_build() {
  # Without the flags a package build exports, which would make this build
  # optimised like the one under test.
  env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS \
    cmake -S "$KORVANE_SOURCE" -B "$scratch/debug" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_TESTS=OFF >"$scratch/build.log" 2>&1 &&
    cmake --build "$scratch/debug" --target korvane -j2 >>"$scratch/build.log" 2>&1 ||
    { Failed "Debug build: $(tail -n 20 "$scratch/build.log")"; return; }
  local what input headline
  while IFS='|' read -r what input headline; do
    rm -rf "$scratch/run"
    mkdir -p "$scratch/run"
    [[ -n "$input" ]] && printf '%b' "$input" >"$scratch/run/korvane.in"
    Report "$KORVANE"
    Symbolize -e "$scratch/debug/korvane"
    ExpectRefusal "$what" 1 ".*/debug/korvane: not the build that wrote the report: "
    [[ "$headline" == refused ]] || continue
    head -n 1 "$scratch/report" >"$scratch/headline"
    mv "$scratch/headline" "$scratch/report"
    Symbolize -e "$scratch/debug/korvane"
    ExpectRefusal "$what, headline only" 1 ".*/debug/korvane: not the build that wrote the report: "
  done <<'END'
missing input||refused
a bad token|2\n1 x\n|refused
above the capacity|100001\n|
END
}

Case_stripped() {
  Report "$KORVANE"
  cp "$KORVANE" "$scratch/korvane"
  "${STRIP:-strip}" "$scratch/korvane"
  Symbolize -e "$scratch/korvane"
  ExpectRefusal stripped 1 ".*/korvane: no line tables"
  "${STRIP:-strip}" --strip-debug -o "$scratch/korvane" "$KORVANE"
  Symbolize -e "$scratch/korvane"
  ExpectRefusal "stripped of debug sections" 1 ".*/korvane: no line tables"
}

Case_not_korvane() {
  Report "$KORVANE"
  Symbolize -e "$OTHER_PROGRAM"
  ExpectRefusal "another program" 1 ".*: not a korvane program"
  Symbolize -e "$(command -v ls)"
  ExpectRefusal "a system program without symbols" 1 ".*/ls: not a korvane program"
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

# Many addresses after a report: all go to addr2line, however long a
# command line would be, and each gets its line.
Case_many_addresses() {
  Report "$KORVANE"
  local first
  first=$(sed -n '2s/^  \$\([0-9A-F]*\).*/\1/p' "$scratch/report")
  awk -v first=$((16#$first)) 'BEGIN { for (i = 0; i < 300000; i++) printf "  $%08X\n", first + i }' >>"$scratch/report"
  Symbolize
  ExpectEq status 0 "$status"
  ExpectEq err "" "$err"
  ExpectEq "address lines" 300002 "$(grep -c '^  \$[0-9A-F]\{8\}  ' "$scratch/stdout")"
  ExpectPlace location "${lines[1]}" "korvane::RunSolver()" solver/run_solver.cpp '^ *CheckIo\(\);'
  ExpectPlace "the first added address" "${lines[4]}" "korvane::RunSolver()" solver/run_solver.cpp .
  # The last address line is the last one added, whatever lines of inlined
  # calls follow the lines before it.
  ExpectMatch "the last added address" "^  \\\$$(printf '%08X' $((16#$first + 299999)))  " \
    "$(grep '^  \$[0-9A-F]\{8\}  ' "$scratch/stdout" | tail -n 1)"
}

# A copy of korvane with one field of its ELF headers set: the section
# headers' offset, or the symbol table's offset, link or entry size; or the
# file cut short.
Damage() {  # field, value, copy
  python3 - "$KORVANE" "$@" <<'END'
import struct, sys
source, field, value, copy = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
data = bytearray(open(source, "rb").read())
if field == "cut":
    data = data[:value]
else:
    wide = data[4] == 2
    shoffAt, numAt = (40, 60) if wide else (32, 48)
    shoff = struct.unpack_from("<Q" if wide else "<I", data, shoffAt)[0]
    shnum, size = struct.unpack_from("<H", data, numAt)[0], 64 if wide else 40
    fields = {"offset": (24, "<Q"), "link": (40, "<I"), "entsize": (56, "<Q")} if wide else \
        {"offset": (16, "<I"), "link": (24, "<I"), "entsize": (36, "<I")}
    if field == "shoff":
        struct.pack_into("<Q" if wide else "<I", data, shoffAt, value)
    for k in range(shnum):
        at = shoff + k * size
        if field != "shoff" and struct.unpack_from("<I", data, at + 4)[0] == 2:  # SHT_SYMTAB
            struct.pack_into(fields[field][1], data, at + fields[field][0], value)
open(copy, "wb").write(data)
END
}

# A program whose headers point outside it or at what it lacks: refused in
# one line, saying so. An ELF copy of korvane, and a PE header that claims
# more sections than it holds.
Case_damaged_program() {
  Report "$KORVANE"
  local size what field value message
  size=$(stat -c %s "$KORVANE")
  while IFS='|' read -r what field value message; do
    Damage "$field" "$((value))" "$scratch/damaged" || { Failed "$what: cannot make the copy"; continue; }
    Symbolize -e "$scratch/damaged"
    ExpectRefusal "$what" 1 ".*/damaged: $message"
  done <<END
symbol names in a section it lacks|link|65535|damaged: section [0-9]+ links to section 65535, which it does not have$
symbol table past the end|offset|$size|damaged: section [0-9]+ reaches past its end$
symbols narrower than a symbol|entsize|8|damaged: section [0-9]+ has symbols of 8 bytes$
section headers past the end|shoff|$size|damaged: its headers reach past its end$
cut after 4 KiB|cut|4096|damaged: its headers reach past its end$
END
  { printf 'MZ'; head -c 58 /dev/zero; printf '\x40\x00\x00\x00'; printf 'PE\x00\x00\x64\x86\xff\xff'
    head -c 200 /dev/zero; } >"$scratch/damaged.exe"
  Symbolize -e "$scratch/damaged.exe"
  ExpectRefusal "PE sections past the end" 1 ".*/damaged.exe: damaged: its headers reach past its end$"
}

# Input and output it cannot use: refused in one line with the status the
# manual gives, never waiting on a FIFO nor reading past 16 MiB (an endless
# input ends). Exactly 16 MiB is read.
Case_input_bounds() {
  Report "$KORVANE"
  local limit=$((16 << 20))
  { cat "$scratch/report"; head -c $((limit - $(stat -c %s "$scratch/report"))) /dev/zero | tr '\0' x; } >"$scratch/full"
  ExpectEq "a full input's size" "$limit" "$(stat -c %s "$scratch/full")"
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" full
  ExpectEq "16 MiB: status" 0 "$status"
  ExpectMatch "16 MiB: output" 'korvane::RunSolver\(\)' "$(head -n 3 "$scratch/stdout")"
  printf x >>"$scratch/full"
  mkfifo "$scratch/fifo"
  local what command expected message
  while IFS='|' read -r what command expected message; do
    RunIn "$scratch" timeout 60 bash -c "$command" "$KORVANE_SYMBOLIZE"
    ExpectRefusal "$what" "$expected" "$message"
  done <<'END'
16 MiB and a byte in a file|"$0" full|2|full holds more than 16 MiB; give the reports alone$
16 MiB and a byte on standard input|"$0" <full|2|standard input holds more than 16 MiB; give the reports alone$
an endless standard input|"$0" < <(yes)|2|standard input holds more than 16 MiB
a FIFO|"$0" fifo|2|fifo cannot be read: not a regular file$
a directory|"$0" .|2|\. cannot be read: not a regular file$
a missing file|"$0" missing|2|missing cannot be read: No such file or directory$
standard input closed|"$0" <&-|2|standard input cannot be read: Bad file descriptor$
a program named with a line end|"$0" -e $'new\nline' report|1|new\\x0aline: no such readable file$
a full disk|"$0" report >/dev/full|3|cannot write the output: No space left on device$
the version on a full disk|"$0" --version >/dev/full|3|cannot write the output: No space left on device$
the usage on a full disk|"$0" --help >/dev/full|3|cannot write the output: No space left on device$
END

  # An interrupt ends it as it ends any filter, without a word.
  sleep 60 >"$scratch/fifo" &
  local writer=$!
  env --default-signal=INT "$KORVANE_SYMBOLIZE" <"$scratch/fifo" 2>"$scratch/stderr" &
  local reader=$! tries=0
  # Once it waits for its input, its handlers are set.
  until [[ "$(cat "/proc/$reader/wchan" 2>/dev/null)" == *pipe_read* ]] || ((++tries > 600)); do sleep 0.1; done
  kill -INT "$reader"
  wait "$reader"
  ExpectEq "interrupted: status" 130 "$?"
  ExpectEq "interrupted: message" "" "$(cat "$scratch/stderr")"
  kill "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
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

# A build whose calls this symbolizer cannot decode is refused, naming it,
# never read with another processor's decoder: here a copy whose record
# names a decoder it does not have for every build.
Case_unknown_decoder() {
  Report "$KORVANE"
  sed 's/"decoder": "[a-z0-9_]*"/"decoder": "unknown"/' "$KORVANE_SYMBOLIZE" >"$scratch/korvane-symbolize"
  grep -q '"decoder": "unknown"' "$scratch/korvane-symbolize" || { Failed "no decoder in the symbolizer's record"; return; }
  RunIn "$scratch" /usr/bin/python3 "$scratch/korvane-symbolize" -e "$KORVANE" report
  ExpectRefusal "unknown decoder" 1 ".*/korvane: a linux [a-z0-9_]+ program, whose calls this korvane-symbolize cannot decode \(decoder unknown\)$"
}

# The README's example is a real run's: the same lines, the addresses aside.
Case_readme_example() {
  Report "$KORVANE"
  RunIn "$scratch" "$KORVANE_SYMBOLIZE" report
  ExpectEq status 0 "$status"
  local expected
  expected=$(awk '/^<!-- tests\/install\/symbolize_test.sh readme_example/ { on = 1; next }
    on == 1 && /^```/ { on = 2; next } on == 2 && /^```$/ { exit } on == 2 && !/^\$ / { print }' "$KORVANE_SOURCE/README.md")
  [[ -n "$expected" ]] || Failed "no symbolizer example in README.md"
  ExpectEq "README's example" "$(sed 's/\$[0-9A-F]\{8\}/$X/g' <<<"$expected")" "$(tr -d '\r' <<<"$out" | sed 's/\$[0-9A-F]\{8\}/$X/g')"
}

# The status that tells the test driver a case was skipped, and why.
Skip() {  # reason
  echo "SKIPPED: $1"
  exit 77
}

# korvane.exe run under Wine in a scratch directory, its report kept as
# Report keeps the Linux program's. No debugger on a fault, and nothing of
# Wine's own on standard error.
WineReport() {
  mkdir -p "$scratch/run"
  (cd "$scratch/run" && WINEPREFIX="$WINE_PREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml=" \
    "$WINE" "$@" </dev/null >"$scratch/report" 2>/dev/null)
}

# The Windows builds keep the source tree's directory in their line tables:
# the lines as if named from the source tree, for ExpectPlace.
SymbolizeWindows() {  # arguments of the symbolizer
  Symbolize "$@"
  lines=("${lines[@]// at $KORVANE_SOURCE\// at }")
}

# A Windows image where the MinGW-w64 binutils are not on PATH: refused,
# naming the tools it needs, never read with the host's own binutils (which
# may read PE images too, and would then name the wrong functions or none).
# Each image: a PE header alone for each Windows machine, and the Windows
# builds where they are here.
Case_windows_without_mingw() {
  mkdir -p "$scratch/host-tools"
  local tool
  for tool in addr2line objdump nm readelf c++filt; do
    ln -s "$(command -v "$tool")" "$scratch/host-tools/$tool"
  done
  # The DOS header's last field points at the PE header at 64: its
  # signature, then the machine.
  local machine prefix image headers=0
  while IFS='|' read -r machine prefix; do
    image="$scratch/header-$prefix.exe"
    { printf 'MZ'; head -c 58 /dev/zero; printf '\x40\x00\x00\x00'; printf 'PE\x00\x00'; printf "$machine"
      head -c 200 /dev/zero; } >"$image"
    WindowsRefusal "$image" "$prefix"
    headers=$((headers + 1))
  done < <(python3 -c 'import json, sys
for platform in json.load(open(sys.argv[1]))["platforms"]:
    if platform["image"] == "PE":
        print("\\x%02x\\x%02x|%s" % (platform["machine"] & 0xFF, platform["machine"] >> 8, platform["triple"]))' \
    "$KORVANE_BUILD/generated/report_facts.json")
  [[ $headers -gt 0 ]] || Failed "no Windows build in $KORVANE_BUILD/generated/report_facts.json"
  [[ -f "$KORVANE_WINDOWS_X64/korvane.exe" ]] && WindowsRefusal "$KORVANE_WINDOWS_X64/korvane.exe" "$WINDOWS_X64_TRIPLE"
  [[ -f "$KORVANE_WINDOWS_X86/korvane.exe" ]] && WindowsRefusal "$KORVANE_WINDOWS_X86/korvane.exe" "$WINDOWS_X86_TRIPLE"
  return 0
}

WindowsRefusal() {  # image, binutils prefix
  printf 'Runtime error 2 at $00401000\r\n  $00401000\r\n  $00401010\r\n\r\n' >"$scratch/report"
  RunIn "$scratch" env PATH="$scratch/host-tools" /usr/bin/python3 "$KORVANE_SYMBOLIZE" -e "$1" <"$scratch/report"
  ExpectRefusal "$(basename "$1") without MinGW binutils" 1 "$2-addr2line not found: install binutils for $2$"
}

# The 64-bit Windows build's reports, written under Wine: the missing-input
# stop at its check (one byte back from where the program goes on), and a
# fault at the faulting statement itself; each refused by the other image.
Case_windows_x64() {
  local program="$KORVANE_WINDOWS_X64/korvane.exe" probe="$KORVANE_WINDOWS_X64/tests/runtime/korvane_probe.exe"
  [[ -f "$program" && -f "$probe" ]] || Skip "no Windows build at $KORVANE_WINDOWS_X64 (cmake --preset windows-x64)"
  [[ -x "$WINE" ]] || Skip "Wine is not installed"
  command -v "$WINDOWS_X64_TRIPLE-addr2line" >/dev/null || Skip "no MinGW-w64 binutils for x86-64"

  WineReport "$program"
  ExpectMatch "stop: report" $'^Runtime error 2 at \\$[0-9A-F]{8}\r$' "$(head -n 1 "$scratch/report")"
  SymbolizeWindows -e "$program"
  ExpectEq "stop: status" 0 "$status"
  [[ $status -eq 0 ]] || { Failed "the symbolizer says: $err"; return; }
  ExpectEq "stop: lines" 4 "${#lines[@]}"
  ExpectPlace "stop: location" "${lines[1]}" "korvane::RunSolver()" solver/run_solver.cpp '^ *CheckIo\(\);'
  [[ "${lines[1]}" =~ $SYMBOLIZED ]] &&
    ExpectMatch "stop: the line before the check" OpenForReading "$(sed -n "$((BASH_REMATCH[3] - 1))p" "$KORVANE_SOURCE/${BASH_REMATCH[2]}")"
  ExpectPlace "stop: caller" "${lines[2]}" "korvane::ProgramEntry(void (*)())" runtime/program_entry.cpp .
  Symbolize -e "$probe"
  ExpectRefusal "stop to the probe" 1 ".*/korvane_probe.exe: not the build that wrote the report: "

  rm -rf "$scratch/run"
  WineReport "$probe" null
  SymbolizeWindows -e "$probe"
  ExpectEq "fault: status" 0 "$status"
  [[ $status -eq 0 ]] || { Failed "the symbolizer says: $err"; return; }
  ExpectMatch "fault: headline" '^Runtime error 216 at ' "${lines[0]}"
  ExpectPlace "fault: location" "${lines[1]}" WriteThroughNull tests/runtime/probe/probe_faults.cpp '\*nullTarget = 1'
  ExpectPlace "fault: caller" "${lines[2]}" "korvane::RunSolver()" tests/runtime/probe/probe_solver.cpp 'WriteThroughNull\(\)'
  ExpectPlace "fault: entry" "${lines[3]}" "korvane::ProgramEntry(void (*)())" runtime/program_entry.cpp .
  Symbolize -e "$program"
  ExpectRefusal "fault to korvane.exe" 1 ".*/korvane.exe: not the build that wrote the report: "

  # The same fault one byte on, inside the writing instruction; and outside
  # the image, as in a system library, with its callers still named.
  local place
  place=$(sed -n '1s/.*\$//p' "$scratch/report" | tr -d '\r')
  printf -v place '%08X' $((16#$place + 1))
  cp "$scratch/report" "$scratch/fault"
  sed -i "1,2s/\\\$[0-9A-F]\\{8\\}/\$$place/" "$scratch/report"
  Symbolize -e "$probe"
  ExpectRefusal "fault inside an instruction" 1 ".*: not the build that wrote the report: fault 216 at \\\$$place is inside"
  sed '1,2s/\$[0-9A-F]\{8\}/$7FFFFFF0/' "$scratch/fault" >"$scratch/report"
  SymbolizeWindows -e "$probe"
  ExpectEq "fault outside: status" 0 "$status"
  ExpectEq "fault outside: location" '  $7FFFFFF0  ??' "${lines[1]}"
  ExpectPlace "fault outside: caller" "${lines[2]}" "korvane::RunSolver()" tests/runtime/probe/probe_solver.cpp 'WriteThroughNull\(\)'
}

# The 32-bit Windows build, which no Wine here runs: a stop report made from
# its own code, the place after the call of CheckIo that follows
# OpenForReading in RunSolver and ProgramEntry's return from the program's
# body, symbolized at the check and in ProgramEntry.
Case_windows_x86() {
  local program="$KORVANE_WINDOWS_X86/korvane.exe"
  [[ -f "$program" ]] || Skip "no Windows build at $KORVANE_WINDOWS_X86 (cmake --preset windows-x86)"
  command -v "$WINDOWS_X86_TRIPLE-objdump" >/dev/null || Skip "no MinGW-w64 binutils for x86"
  local solver entry stop ret
  solver=$("$WINDOWS_X86_TRIPLE-objdump" -d --no-show-raw-insn "$program" |
    awk '/<__ZN7korvane9RunSolverEv>:$/ { inside = 1; next } inside && /^$/ { exit }
      inside && /call.*OpenForReading/ { open = 1; next }
      inside { if (take) { sub(":", "", $1); print $1; exit } }
      inside && open && /call.*CheckIo/ { take = 1 }')
  entry=$("$WINDOWS_X86_TRIPLE-objdump" -d --no-show-raw-insn "$program" |
    awk '/<__ZN7korvane12ProgramEntryEPFvvE>:$/ { inside = 1; next } inside && /^$/ { exit }
      inside { if (take) { sub(":", "", $1); print $1; exit } }
      inside && /call +\*/ { take = 1 }')
  [[ -n "$solver" && -n "$entry" ]] || { Failed "no check call in RunSolver or body call in ProgramEntry of $program"; return; }
  printf -v stop '%08X' $((16#$solver))
  printf -v ret '%08X' $((16#$entry))
  printf 'Runtime error 2 at $%s\r\n  $%s\r\n  $%s\r\n\r\n' "$stop" "$stop" "$ret" >"$scratch/report"
  SymbolizeWindows -e "$program"
  ExpectEq "status" 0 "$status"
  [[ $status -eq 0 ]] || { Failed "the symbolizer says: $err"; return; }
  ExpectPlace location "${lines[1]}" "korvane::RunSolver()" solver/run_solver.cpp '^ *CheckIo\(\);'
  [[ "${lines[1]}" =~ $SYMBOLIZED ]] &&
    ExpectMatch "the line before the check" OpenForReading "$(sed -n "$((BASH_REMATCH[3] - 1))p" "$KORVANE_SOURCE/${BASH_REMATCH[2]}")"
  ExpectPlace caller "${lines[2]}" "korvane::ProgramEntry(void (*)())" runtime/program_entry.cpp .

  # The same digits, one byte on, are no stop's place.
  printf -v stop '%08X' $((16#$solver + 1))
  printf 'Runtime error 2 at $%s\r\n  $%s\r\n  $%s\r\n\r\n' "$stop" "$stop" "$ret" >"$scratch/report"
  Symbolize -e "$program"
  ExpectRefusal "one byte on" 1 ".*/korvane.exe: not the build that wrote the report: stop 2 at \\\$$stop does not follow"

  # The image without its line tables, and a file that only begins like one.
  "$WINDOWS_X86_TRIPLE-strip" --strip-debug -o "$scratch/korvane.exe" "$program"
  Symbolize -e "$scratch/korvane.exe"
  ExpectRefusal "stripped of debug sections" 1 ".*/korvane.exe: no line tables"
  head -c 64 "$program" >"$scratch/header.exe"
  Symbolize -e "$scratch/header.exe"
  ExpectRefusal "a DOS header alone" 1 ".*/header.exe: not an ELF program or a Windows PE image$"
}

"Case_$1"
Finish
