# Helpers of the install tests, sourced by each: a scratch directory removed
# at exit, and checks that report what they expected and what they found.
set -uo pipefail

failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

Failed() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

ExpectEq() {  # what, expected, actual
  [[ "$2" == "$3" ]] || Failed "$1: expected [$2], got [$3]"
}

ExpectMatch() {  # what, extended regex, actual
  [[ "$3" =~ $2 ]] || Failed "$1: expected a match of [$2] in [$3]"
}

# Ends the test: status 1 after any failed check.
Finish() {
  [[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
  exit 0
}

# Runs a command in a directory and keeps its stdout, stderr and status in
# the globals out, err and status; $scratch/stdout keeps the output whole.
RunIn() {
  local dir="$1"
  shift
  (cd "$dir" && "$@" >"$scratch/stdout" 2>"$scratch/stderr")
  status=$?
  out=$(cat "$scratch/stdout")
  err=$(cat "$scratch/stderr")
}

# The text without its leading and trailing blanks.
Trim() {
  local text="$1"
  text="${text#"${text%%[![:space:]]*}"}"
  printf '%s' "${text%"${text##*[![:space:]]}"}"
}

# The korvane in BINDIR runs the example, and the korvane-symbolize beside it
# names the functions of its stop without being told where korvane is, its
# lines ending in CR LF like the report's.
ExpectWorkingPrograms() {  # bindir
  mkdir -p "$scratch/run"
  cp "$KORVANE_SOURCE/examples/small.in" "$scratch/run/korvane.in"
  RunIn "$scratch/run" "$1/korvane"
  ExpectEq "example status" 0 "$status"
  ExpectEq "example stdout" "" "$out"
  ExpectEq "example output" "$(printf '19\r\n' | od -c)" "$(od -c <"$scratch/run/korvane.out")"
  rm "$scratch/run/korvane.in"
  RunIn "$scratch/run" sh -c "'$1/korvane' | '$1/korvane-symbolize'"
  ExpectEq "symbolizer status" 0 "$status"
  ExpectMatch "symbolized stop" $'\n  \\$[0-9A-F]{8}  korvane::RunSolver\\(\\) at solver/run_solver.cpp:[0-9]+\r\n  \\$[0-9A-F]{8}  korvane::ProgramEntry\\(void \\(\*\\)\\(\\)\\) at runtime/program_entry.cpp:[0-9]+\r\n\r$' "$out"
}
