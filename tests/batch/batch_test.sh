#!/usr/bin/env bash
# korvane-batch over directories of every outcome, with the real korvane:
# each directory's korvane.out, korvane.report and korvane.status, the
# summary on stdout, nothing on stderr, the exit status and the results
# file. Usage: batch_test.sh CASE. Every run of the batch is bounded by
# timeout(1), so that a hang fails the test instead of stalling it.
# Environment: KORVANE, KORVANE_BATCH (beside KORVANE), KORVANE_SOURCE.
source "$KORVANE_SOURCE/tests/install/check.sh"
readonly SKIP=77
readonly BOUND=120
# The ten thousand runs of the many case: seconds on a quiet machine, many
# minutes under the sanitizers on a loaded one; below ctest's own limit.
readonly MANY_BOUND=840
readonly REPORT_LINE='^Runtime error [0-9]+ at \$[0-9A-F]{8}'$'\r''$'
inputs="$scratch/inputs"
mkdir -p "$inputs"

Batch() {  # arguments of korvane-batch, run in $scratch
  RunIn "$scratch" timeout "${bound:-$BOUND}" "$KORVANE_BATCH" "$@"
}

# Bytes as od shows them, so that a difference in line ends is seen.
Bytes() { od -An -c; }

Input() {  # directory, korvane.in text for printf
  mkdir -p "$inputs/$1"
  printf "$2" >"$inputs/$1/korvane.in"
}

# What a run of korvane left: korvane.out (- for none), the report's first
# line (empty for an empty report, R for a stop report) and the status.
ExpectRun() {  # directory, korvane.out text for printf or -, report, status
  local dir="$inputs/$1"
  if [[ "$2" == "-" ]]; then
    [[ ! -e "$dir/korvane.out" && ! -L "$dir/korvane.out" ]] || Failed "$1: korvane.out left"
  else
    ExpectEq "$1: korvane.out" "$(printf "$2" | Bytes)" "$(Bytes <"$dir/korvane.out")"
  fi
  case "$3" in
    "") ExpectEq "$1: report size" 0 "$(stat -c %s "$dir/korvane.report" 2>&1)" ;;
    R) ExpectMatch "$1: report" "$REPORT_LINE" "$(head -1 "$dir/korvane.report" 2>&1)" ;;
    *) ExpectEq "$1: report" "$3" "$(cat "$dir/korvane.report" 2>&1)" ;;
  esac
  ExpectEq "$1: korvane.status" "$4"$'\nx' "$(cat "$dir/korvane.status" 2>&1; echo x)"
  [[ -f "$dir/korvane.status" && ! -L "$dir/korvane.status" ]] || Failed "$1: korvane.status is not a regular file"
}

# The results file with each run's milliseconds checked as a number and
# then left out.
ResultsWithoutTimes() {
  ExpectEq "results: header" $'directory\tstatus\tresult\tmilliseconds' "$(head -1 "$scratch/results.tsv")"
  ExpectEq "results: lines without milliseconds" "" "$(sed 1d "$scratch/results.tsv" | grep -v -E $'\t[0-9]+$')"
  sed '1s/\tmilliseconds$//; 2,$s/\t[0-9]*$//' "$scratch/results.tsv"
}

case "$1" in
  outcomes)
    # Every status korvane gives, a directory without input, one that does
    # not exist, and an earlier korvane.out where the run now stops.
    Input ok '4\r\n1 2 3 4\r\n'
    Input empty ''
    Input bad '2\n7 1q\n'
    Input capacity '100001\n1\n'
    mkdir -p "$inputs/no input"
    echo 99 >"$inputs/bad/korvane.out"
    echo stale >"$inputs/bad/korvane.status"
    Batch --results results.tsv inputs/ok inputs/empty inputs/bad inputs/capacity "inputs/no input" inputs/gone
    ExpectEq status 1 "$status"
    ExpectEq stderr "" "$err"
    ExpectEq stdout $'0 2  the total was written\n2 1  korvane.in is missing\n  inputs/no input\n106 1  a token is not a number, or out of range\n  inputs/bad\n201 1  the count is above the capacity, or a fault\n  inputs/capacity\nmissing 1\n  inputs/gone: no such directory' "$out"
    ExpectRun ok '19\r\n' "" 0
    ExpectRun empty '0\r\n' "" 0
    ExpectRun bad - R 106
    ExpectRun capacity - R 201
    ExpectRun "no input" - R 2
    [[ ! -e "$inputs/gone" ]] || Failed "a missing directory was made"
    # The report as korvane writes it where it runs itself.
    (cd "$inputs/capacity" && "$KORVANE" >"$scratch/direct.report")
    cmp -s "$scratch/direct.report" "$inputs/capacity/korvane.report" || Failed "capacity: the report is not korvane's own"
    ExpectMatch results $'^directory\tstatus\tresult\ninputs/ok\t0\t19\ninputs/empty\t0\t0\ninputs/bad\t106\tRuntime error 106 at \\$[0-9A-F]{8}\ninputs/capacity\t201\tRuntime error 201 at \\$[0-9A-F]{8}\ninputs/no input\t2\tRuntime error 2 at \\$[0-9A-F]{8}\ninputs/gone\tmissing\tno such directory$' \
      "$(ResultsWithoutTimes)"
    # Only the three results were written: no temporary file stays.
    ExpectEq "files left" $'korvane.in\nkorvane.out\nkorvane.report\nkorvane.status' "$(ls -A "$inputs/ok")"
    # The results files of batches add up to the same summary.
    cp "$scratch/results.tsv" "$scratch/first.tsv"
    Batch --summarize first.tsv
    ExpectEq "summarize status" 1 "$status"
    ExpectEq "summarize" $'0 2  the total was written\n2 1  korvane.in is missing\n  inputs/no input\n106 1  a token is not a number, or out of range\n  inputs/bad\n201 1  the count is above the capacity, or a fault\n  inputs/capacity\nmissing 1\n  inputs/gone: no such directory' "$out"
    Batch inputs/ok inputs/empty
    ExpectEq "all zero: status" 0 "$status"
    ExpectEq "all zero: stdout" "0 2  the total was written" "$out"
    ;;

  hostile_names)
    # Names with a space, a line end, a tab, a backslash, a leading '-' and a
    # byte that is not UTF-8, from the command line, a list file and standard input.
    names=("with space" $'two\nlines' $'tab\there' 'back\slash' "-dash" $'latin\xe9')
    for i in "${!names[@]}"; do Input "${names[i]}" "2\n$i 10\n"; done
    printf 'inputs/%s\0' "${names[@]}" >"$scratch/list"
    for source in operands file stdin; do
      case $source in
        operands) Batch --results results.tsv -- "${names[@]/#/inputs/}" ;;
        file) Batch --results results.tsv --from list ;;
        stdin) RunIn "$scratch" timeout "$BOUND" "$KORVANE_BATCH" --results results.tsv --from - <"$scratch/list" ;;
      esac
      ExpectEq "$source: status" 0 "$status"
      ExpectEq "$source: stderr" "" "$err"
      ExpectEq "$source: stdout" "0 6  the total was written" "$out"
      for i in "${!names[@]}"; do ExpectRun "${names[i]}" "$((i + 10))\r\n" "" 0; done
      ExpectEq "$source: results" "$(printf 'directory\tstatus\tresult\ninputs/with space\t0\t10\ninputs/two\\nlines\t0\t11\ninputs/tab\\there\t0\t12\ninputs/back\\\\slash\t0\t13\ninputs/-dash\t0\t14\ninputs/latin\xe9\t0\t15\n' | Bytes)" \
        "$(ResultsWithoutTimes | Bytes)"
      rm "$inputs"/*/korvane.{out,report,status}
    done
    # A stop under a name with a line end shows the name on one line.
    Input $'stop\nhere' '1\n-\n'
    Batch "inputs/stop"$'\n'"here"
    ExpectEq "escaped in the summary" $'106 1  a token is not a number, or out of range\n  inputs/stop\\nhere' "$out"
    # A name that looks like an option is refused as one, and says how to pass it.
    Batch -dash
    ExpectEq "option-like name: status" 2 "$status"
    ExpectMatch "option-like name: message" '^korvane-batch: unknown option \[-dash\] \(a directory named so: \./-dash\)' "$err"
    ;;

  planted_links)
    # Results planted as links to a file of the caller, as a FIFO and as a
    # directory; korvane.in as a link out of the tree, to a device, and as a
    # FIFO; the directory and a directory on its way as links.
    echo victim >"$scratch/victim"
    Input status-link '2\n1 2\n'; ln -s "$scratch/victim" "$inputs/status-link/korvane.status"
    Input report-link '2\n1 2\n'; ln -s "$scratch/victim" "$inputs/report-link/korvane.report"
    Input out-link '2\n1 2\n'; ln -s "$scratch/victim" "$inputs/out-link/korvane.out"
    Input report-fifo '2\n1 2\n'; mkfifo "$inputs/report-fifo/korvane.report"
    Input status-dir '2\n1 2\n'; mkdir "$inputs/status-dir/korvane.status"
    mkdir -p "$inputs/in-link" "$inputs/in-zero" "$inputs/in-fifo" "$inputs/in-dir/korvane.in" "$scratch/outside"
    printf '2\n1 2\n' >"$scratch/outside/korvane.in"
    ln -s "$scratch/outside/korvane.in" "$inputs/in-link/korvane.in"
    ln -s /dev/zero "$inputs/in-zero/korvane.in"
    mkfifo "$inputs/in-fifo/korvane.in"
    ln -s "$scratch/outside" "$inputs/dir-link"
    mkdir -p "$scratch/real/inner"; printf '2\n1 2\n' >"$scratch/real/inner/korvane.in"
    ln -s "$scratch/real" "$inputs/way-link"
    Batch --results results.tsv inputs/status-link inputs/report-link inputs/out-link inputs/report-fifo inputs/status-dir \
      inputs/in-link inputs/in-zero inputs/in-fifo inputs/in-dir inputs/dir-link inputs/way-link/inner
    ExpectEq status 1 "$status"
    ExpectEq stderr "" "$err"
    ExpectEq victim victim "$(cat "$scratch/victim")"
    for dir in status-link report-link out-link report-fifo; do
      ExpectRun "$dir" '3\r\n' "" 0
      for name in korvane.out korvane.report; do
        [[ -f "$inputs/$dir/$name" && ! -L "$inputs/$dir/$name" ]] || Failed "$dir: $name is not a regular file"
      done
    done
    ExpectEq "status-dir: not run" $'korvane.in\nkorvane.status' "$(ls -A "$inputs/status-dir")"
    ExpectRun in-link - "korvane-batch: korvane.in is a symbolic link: not run" refused
    ExpectRun in-zero - "korvane-batch: korvane.in is a symbolic link: not run" refused
    ExpectRun in-fifo - "korvane-batch: korvane.in is a FIFO: not run" refused
    ExpectRun in-dir - "korvane-batch: korvane.in is a directory: not run" refused
    ExpectEq "outside untouched" "korvane.in korvane.in" "$(ls -A "$scratch/outside") $(ls -A "$scratch/real/inner")"
    ExpectEq stdout $'0 4  the total was written\nrefused 7\n  inputs/status-dir: korvane.status is a directory: the results cannot take its place\n  inputs/in-link: korvane.in is a symbolic link: not run\n  inputs/in-zero: korvane.in is a symbolic link: not run\n  and 4 more' "$out"
    ExpectEq results "$(printf '%s\n' $'directory\tstatus\tresult' $'inputs/status-link\t0\t3' $'inputs/report-link\t0\t3' $'inputs/out-link\t0\t3' $'inputs/report-fifo\t0\t3' \
      $'inputs/status-dir\trefused\tkorvane.status is a directory: the results cannot take its place' \
      $'inputs/in-link\trefused\tkorvane.in is a symbolic link: not run' $'inputs/in-zero\trefused\tkorvane.in is a symbolic link: not run' \
      $'inputs/in-fifo\trefused\tkorvane.in is a FIFO: not run' $'inputs/in-dir\trefused\tkorvane.in is a directory: not run' \
      $'inputs/dir-link\trefused\tinputs/dir-link is a symbolic link (--follow-links follows it)' \
      $'inputs/way-link/inner\trefused\tinputs/way-link is a symbolic link (--follow-links follows it)')" "$(ResultsWithoutTimes)"
    # Asked to, it follows the links and runs what they lead to.
    Batch --follow-links inputs/in-link inputs/way-link/inner
    ExpectEq "followed: status" 0 "$status"
    ExpectRun in-link '3\r\n' "" 0
    ExpectEq "followed: the inner run" '3' "$(tr -d '\r' <"$scratch/real/inner/korvane.out")"
    ;;

  time_limit)
    # With links followed a FIFO without a writer and /dev/zero are run, and
    # the time limit ends them; the run after them is not held up.
    mkdir -p "$inputs/fifo" "$inputs/zero"
    mkfifo "$inputs/fifo/korvane.in"
    ln -s /dev/zero "$inputs/zero/korvane.in"
    Input ok '2\n1 2\n'
    Batch -j 1 --timeout 0.5 --follow-links --results results.tsv inputs/fifo inputs/zero inputs/ok
    ExpectEq status 1 "$status"
    ExpectEq stderr "" "$err"
    ExpectEq stdout $'0 1  the total was written\ntimeout 2\n  inputs/fifo: killed at the time limit of 0.5 s\n  inputs/zero: killed at the time limit of 0.5 s' "$out"
    ExpectRun fifo - "" timeout
    ExpectRun zero - "" timeout
    ExpectRun ok '3\r\n' "" 0
    ExpectEq results $'directory\tstatus\tresult\ninputs/fifo\ttimeout\tkilled at the time limit of 0.5 s\ninputs/zero\ttimeout\tkilled at the time limit of 0.5 s\ninputs/ok\t0\t3' "$(ResultsWithoutTimes)"
    ExpectEq "fifo still a FIFO" fifo "$(stat -c %F "$inputs/fifo/korvane.in")"
    Batch --timeout 0 inputs/ok
    ExpectEq "timeout 0: status" 2 "$status"
    ;;

  signal)
    # A run ended by a signal that the batch did not send: a sparse input
    # of zeros keeps korvane reading until the test ends it with SIGTERM.
    mkdir -p "$inputs/long"
    truncate -s 1T "$inputs/long/korvane.in" || { echo "skipped: no sparse files here"; exit $SKIP; }
    (cd "$scratch" && exec timeout "$BOUND" "$KORVANE_BATCH" inputs/long >"$scratch/stdout" 2>"$scratch/stderr") &
    batch=$!
    child=""
    for _ in $(seq 600); do
      child=$(pgrep -x korvane -P "$(pgrep -x korvane-batch -P "$batch")" 2>/dev/null) && [[ -n "$child" ]] && break
      sleep 0.05
    done
    [[ -n "$child" ]] || { Failed "no korvane under the batch"; kill "$batch"; Finish; }
    kill -TERM "$child"
    wait "$batch"
    ExpectEq status 1 "$?"
    ExpectEq stdout $'SIGTERM 1\n  inputs/long: ended by SIGTERM' "$(cat "$scratch/stdout")"
    ExpectEq stderr "" "$(cat "$scratch/stderr")"
    ExpectRun long - "" SIGTERM
    ;;

  long_path)
    # A directory whose path is longer than the system's limit is reached
    # one name at a time.
    deep=inputs
    for _ in $(seq 45); do deep+=/$(printf 'd%.0s' $(seq 100)); done
    (cd "$scratch" && python3 -c 'import os, sys
for name in sys.argv[1].split("/"):
    os.makedirs(name, exist_ok=True); os.chdir(name)
open("korvane.in", "w").write("2\n20 22\n")' "$deep")
    ExpectEq "path length above 4096" 1 "$(( ${#deep} > 4096 ))"
    Batch --results results.tsv "$deep"
    ExpectEq status 0 "$status"
    ExpectEq stdout "0 1  the total was written" "$out"
    ExpectEq results "$(printf 'directory\tstatus\tresult\n%s\t0\t42' "$deep")" "$(ResultsWithoutTimes)"
    ExpectEq "korvane.out" "42" "$(cd "$scratch" && python3 -c 'import os, sys
for name in sys.argv[1].split("/"): os.chdir(name)
print(open("korvane.out").read().strip())' "$deep")"
    ;;

  read_only)
    # A read-only directory holding a planted korvane.status of 0: the
    # batch, run as another user, cannot clear it and says so.
    [[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to run the batch as another user"; exit $SKIP; }
    Input locked '2\n7 1q\n'
    echo 0 >"$inputs/locked/korvane.status"
    chmod 0444 "$inputs/locked/korvane.status"
    chmod 0555 "$inputs/locked"
    chmod 0755 "$scratch" "$inputs"
    RunIn "$scratch" timeout "$BOUND" setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR=/tmp "$KORVANE_BATCH" inputs/locked
    ExpectEq status 1 "$status"
    ExpectEq stdout $'refused 1\n  inputs/locked: cannot remove the earlier korvane.status: Permission denied' "$out"
    ExpectEq stderr "" "$err"
    ;;

  many)
    # 10,000 small directories, two runs at once, every result checked:
    # every seventh stops with 106, the others give 8 more than their number.
    # One process writes the tree: a command per directory would cost more than the runs.
    python3 - "$scratch" <<'PYTHON'
import os, sys
os.chdir(sys.argv[1])
with open("list", "wb") as names:
    for i in range(10000):
        os.mkdir(f"inputs/{i}")
        with open(f"inputs/{i}/korvane.in", "w") as input:
            input.write("3\n1 2 x\n" if i % 7 == 3 else f"3\n1 2 {i + 2}\n")
        names.write(f"inputs/{i}\0".encode())
PYTHON
    bound=$MANY_BOUND Batch -j 2 --from list --results results.tsv
    ExpectEq status 1 "$status"
    ExpectEq stderr "" "$err"
    ExpectEq stdout $'0 8571  the total was written\n106 1429  a token is not a number, or out of range\n  inputs/3\n  inputs/10\n  inputs/17\n  and 1426 more' "$out"
    checked=$(cd "$inputs" && awk '
      FILENAME ~ /status$/ { split(FILENAME, part, "/"); status[part[1]] = $0 }
      FILENAME ~ /out$/ { split(FILENAME, part, "/"); total[part[1]] = $0 }
      END {
        bad = 0
        for (i = 0; i < 10000; i++) {
          if (i % 7 == 3) { if (status[i] != "106" || (i in total)) bad++ }
          else if (status[i] != "0" || total[i] != (i + 8) "\r") bad++
        }
        print bad, length(status)
      }' */korvane.status */korvane.out)
    ExpectEq "directories with a wrong result, statuses read" "0 10000" "$checked"
    ExpectEq "results lines" 10001 "$(wc -l <"$scratch/results.tsv")"
    ;;

  usage)
    # Usage errors exit with 2 before anything runs; no progress line when
    # standard error is not a terminal, one when it is.
    Input ok '2\n1 2\n'
    for arguments in "" "-j 0 inputs/ok" "--timeout x inputs/ok" "--from" "--from list inputs/ok" "--nope inputs/ok" \
      "--korvane /nonexistent inputs/ok" "--summarize"; do
      Batch $arguments
      ExpectEq "[$arguments]: status" 2 "$status"
      ExpectMatch "[$arguments]: message" '^korvane-batch: ' "$err"
      ExpectEq "[$arguments]: nothing ran" "korvane.in" "$(ls -A "$inputs/ok")"
    done
    Batch --help
    ExpectEq "help: status" 0 "$status"
    ExpectMatch "help" '^usage: korvane-batch ' "$out"
    if command -v script >/dev/null; then
      (cd "$scratch" && timeout "$BOUND" script -q -e -c "'$KORVANE_BATCH' inputs/ok 2>&1 >/dev/null" /dev/null >"$scratch/terminal" </dev/null)
      ExpectMatch "progress on a terminal" '1 of 1 done' "$(tr '\r' '\n' <"$scratch/terminal")"
    fi
    ;;

  *)
    echo "unknown case: $1" >&2
    exit 2
    ;;
esac
Finish
