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
# Directories inputs/0 to inputs/COUNT-1 and their NUL-ended list in
# $scratch/list, the korvane.in of directory i given as a Python expression
# of i. One process writes the tree: a command per directory would cost more
# than the runs.
NumberedInputs() {  # count, korvane.in of directory i
  python3 - "$scratch" "$1" "$2" <<'PYTHON'
import os, sys
os.chdir(sys.argv[1])
text = eval("lambda i: " + sys.argv[3])
with open("list", "wb") as names:
    for i in range(int(sys.argv[2])):
        os.mkdir(f"inputs/{i}")
        with open(f"inputs/{i}/korvane.in", "w") as input:
            input.write(text(i))
        names.write(f"inputs/{i}\0".encode())
PYTHON
}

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
    names=("with space" $'two\nlines' $'tab\there' 'back\slash' "-dash" $'latin\xe9' $'cr\rhere')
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
      ExpectEq "$source: stdout" "0 7  the total was written" "$out"
      for i in "${!names[@]}"; do ExpectRun "${names[i]}" "$((i + 10))\r\n" "" 0; done
      ExpectEq "$source: results" "$(printf 'directory\tstatus\tresult\ninputs/with space\t0\t10\ninputs/two\\nlines\t0\t11\ninputs/tab\\there\t0\t12\ninputs/back\\\\slash\t0\t13\ninputs/-dash\t0\t14\ninputs/latin\xe9\t0\t15\ninputs/cr\\rhere\t0\t16\n' | Bytes)" \
        "$(ResultsWithoutTimes | Bytes)"
      rm "$inputs"/*/korvane.{out,report,status}
    done
    # A stop under a name with a line end shows the name on one line.
    Input $'stop\nhere' '1\n-\n'
    Batch "inputs/stop"$'\n'"here"
    ExpectEq "escaped in the summary" $'106 1  a token is not a number, or out of range\n  inputs/stop\\nhere' "$out"
    # Terminal control bytes in a name reach neither the summary nor a reason
    # raw: a name that would erase the line reporting it is shown escaped.
    erase=$'\e[2K\e[1A'
    Input "erase${erase}name" '1\n-\n'
    mkdir -p "$inputs/bell"$'\a'; ln -s /dev/zero "$inputs/bell"$'\a'"/korvane.in"
    Batch --results results.tsv "inputs/erase${erase}name" "inputs/bell"$'\a'
    ExpectEq "controls: stdout" $'106 1  a token is not a number, or out of range\n  inputs/erase\\x1b[2K\\x1b[1Aname\nrefused 1\n  inputs/bell\\x07: korvane.in is a symbolic link: not run' "$out"
    Batch --summarize results.tsv
    ExpectEq "controls: summarized" $'106 1  a token is not a number, or out of range\n  inputs/erase\\x1b[2K\\x1b[1Aname\nrefused 1\n  inputs/bell\\x07: korvane.in is a symbolic link: not run' "$out"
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
    # Run as another user: a read-only directory holding a planted
    # korvane.status of 0, which the batch cannot clear and says so, and a
    # korvane.in that user may not read, refused with the system's reason.
    # The programs run from a copy in the scratch directory, which that user
    # reaches wherever the build tree lies (a clone in a 0700 directory).
    [[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to run the batch as another user"; exit $SKIP; }
    mkdir "$scratch/bin"
    cp "$KORVANE_BATCH" "$KORVANE" "$scratch/bin/"
    chmod 0755 "$scratch" "$scratch/bin" "$inputs"
    setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$scratch/bin/korvane-batch" ||
      { echo "skipped: user 65534 cannot reach $scratch (a directory on its way it may not search)"; exit $SKIP; }
    Input locked '2\n7 1q\n'
    echo 0 >"$inputs/locked/korvane.status"
    chmod 0444 "$inputs/locked/korvane.status"
    chmod 0555 "$inputs/locked"
    Input unreadable '2\n1 2\n'
    chmod 0000 "$inputs/unreadable/korvane.in"
    chmod 0777 "$inputs/unreadable"
    RunIn "$scratch" timeout "$BOUND" setpriv --reuid=65534 --regid=65534 --clear-groups env TMPDIR=/tmp \
      "$scratch/bin/korvane-batch" inputs/locked inputs/unreadable
    ExpectEq status 1 "$status"
    ExpectEq stdout $'refused 2\n  inputs/locked: cannot remove the earlier korvane.status: Permission denied\n  inputs/unreadable: korvane.in cannot be opened: Permission denied' "$out"
    ExpectEq stderr "" "$err"
    ;;

  many)
    # 10,000 small directories, two runs at once, every result checked:
    # every seventh stops with 106, the others give 8 more than their number.
    NumberedInputs 10000 '"3\n1 2 x\n" if i % 7 == 3 else f"3\n1 2 {i + 2}\n"'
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

  results_file)
    # --results writes a new file beside its name and renames it into place:
    # a link, FIFO or directory found under the name is refused before
    # anything runs (never written through, never waited on), and an
    # earlier results file stays whole until the new one replaces it.
    Input ok '2\n1 2\n'
    echo victim >"$scratch/victim"
    ln -s "$scratch/victim" "$scratch/link.tsv"
    mkfifo "$scratch/fifo.tsv"
    mkdir "$scratch/dir.tsv"
    CASES=(
      "link.tsv       | link.tsv is a symbolic link: the results go to a regular file only"
      "fifo.tsv       | fifo.tsv is a FIFO: the results go to a regular file only"
      "dir.tsv        | dir.tsv is a directory: the results go to a regular file only"
      "dir.tsv/       | dir.tsv/: names a directory, not a file"
      "gone/r.tsv     | gone/r.tsv: No such file or directory"
    )
    for entry in "${CASES[@]}"; do
      IFS='|' read -r file message <<<"$entry"
      file=$(Trim "$file")
      bound=10 Batch --results "$file" inputs/ok
      ExpectEq "$file: status" 2 "$status"
      ExpectEq "$file: message" "korvane-batch: $(Trim "$message")" "$err"
      ExpectEq "$file: nothing ran" "korvane.in" "$(ls -A "$inputs/ok")"
    done
    ExpectEq victim victim "$(cat "$scratch/victim")"
    ExpectEq "fifo still a FIFO" fifo "$(stat -c %F "$scratch/fifo.tsv")"
    # A batch that stops before its end leaves the earlier results file as it was.
    printf 'earlier\n' >"$scratch/results.tsv"
    RunIn "$scratch" env TMPDIR=/nonexistent timeout "$BOUND" "$KORVANE_BATCH" --results results.tsv inputs/ok
    ExpectEq "no working directory: status" 4 "$status"
    ExpectEq "earlier results kept" earlier "$(cat "$scratch/results.tsv")"
    Batch --results results.tsv inputs/ok
    ExpectEq "replaced: status" 0 "$status"
    ExpectEq "replaced" $'directory\tstatus\tresult\ninputs/ok\t0\t3' "$(ResultsWithoutTimes)"
    ExpectEq "no new file left" "" "$(ls -A "$scratch" | grep -F .korvane-batch.)"
    ;;

  closed_output)
    # Standard output a pipe whose reader is gone, or a full device: the
    # results file is whole, the summary's loss is told on standard error,
    # and the status (3) says that the record is short.
    NumberedInputs 300 '"1\nx\n" if i % 2 else f"1\n{i}\n"'
    for output in pipe full; do
      rm -f "$scratch/results.tsv"
      (cd "$scratch" && timeout "$BOUND" python3 -c 'import os, subprocess, sys
if sys.argv[1] == "pipe":
    reader, writer = os.pipe()
    os.close(reader)
else:
    writer = os.open("/dev/full", os.O_WRONLY)
sys.exit(subprocess.run(sys.argv[2:], stdout=writer).returncode % 256)' "$output" "$KORVANE_BATCH" --from list --results results.tsv \
        2>"$scratch/stderr")
      ExpectEq "$output: status" 3 "$?"
      ExpectMatch "$output: message" '^korvane-batch: standard output: .*: the summary is not shown$' "$(cat "$scratch/stderr")"
      ExpectEq "$output: results lines" 301 "$(wc -l <"$scratch/results.tsv")"
      ExpectEq "$output: stops" 150 "$(grep -c $'\t106\t' "$scratch/results.tsv")"
    done
    ;;

  own_directory)
    # The batch's own working directory on a full file system: korvane
    # cannot write korvane.out there, which says nothing of its input. No
    # result is placed (the earlier ones are gone), no run starts after the
    # runs under way, and the batch stops with 4.
    [[ $(id -u) -eq 0 ]] || { echo "skipped: needs root to mount a small file system"; exit $SKIP; }
    full="$scratch/full"
    mkdir "$full"
    mount -t tmpfs -o size=64k,mode=0700 tmpfs "$full" 2>/dev/null || { echo "skipped: cannot mount a tmpfs here"; exit $SKIP; }
    trap 'umount "$full"; rm -rf "$scratch"' EXIT
    dd if=/dev/zero of="$full/fill" bs=4k 2>/dev/null
    Input first '2\n1 2\n'
    echo 99 >"$inputs/first/korvane.out"
    Input second '2\n1 2\n'
    echo 0 >"$inputs/second/korvane.status"
    RunIn "$scratch" env TMPDIR="$full" timeout "$BOUND" "$KORVANE_BATCH" -j 1 --results results.tsv inputs/first inputs/second
    ExpectEq status 4 "$status"
    ExpectEq stdout "" "$out"
    ExpectMatch stderr "^korvane-batch: $full/korvane-batch\\.[^/]+/[0-9]+: korvane could not write korvane.out in the batch's working directory: no space left \\(it ended with 101\\); stopped with 2 of 2 directories not run\$" "$err"
    ExpectEq "first: nothing placed" "korvane.in" "$(ls -A "$inputs/first")"
    ExpectEq "second: nothing placed" "korvane.in" "$(ls -A "$inputs/second")"
    ExpectEq "results" $'directory\tstatus\tresult\tmilliseconds' "$(cat "$scratch/results.tsv")"
    ;;

  descriptors)
    # At most one descriptor a directory, and no more jobs than the limit on
    # open files leaves room for: under a limit of 24, 2,000 directories of
    # every kind (a run, a refused input, no input, no directory at all) all
    # get their outcome, with the jobs by default and with the most asked.
    python3 - "$scratch" <<'PYTHON'
import os, sys
os.chdir(sys.argv[1])
with open("list", "wb") as names:
    for i in range(2000):
        kind = i % 4
        if kind != 3:
            os.mkdir(f"inputs/{i}")
        if kind == 0:
            with open(f"inputs/{i}/korvane.in", "w") as input:
                input.write(f"2\n1 {i}\n")
        elif kind == 1:
            os.symlink("/dev/null", f"inputs/{i}/korvane.in")
        names.write(f"inputs/{i}\0".encode())
PYTHON
    for jobs in "" "-j 100000"; do
      rm -f "$scratch/results.tsv" "$inputs"/*/korvane.{out,report,status}
      RunIn "$scratch" bash -c 'ulimit -n 24 && exec timeout "$1" "$2" $3 --from list --results results.tsv' - "$BOUND" "$KORVANE_BATCH" "$jobs"
      ExpectEq "[$jobs]: status" 1 "$status"
      ExpectEq "[$jobs]: stderr" "" "$err"
      ExpectEq "[$jobs]: statuses" "500 0 500 2 500 missing 500 refused" "$(sed 1d "$scratch/results.tsv" | cut -f2 | sort | uniq -c | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')"
      ExpectEq "[$jobs]: every total" 500 "$(cd "$inputs" && for ((i = 0; i < 2000; i += 4)); do [[ $(cat "$i/korvane.out" 2>/dev/null) == "$((i + 1))"$'\r' ]] && echo; done | wc -l)"
    done
    ;;

  empty_names)
    # An empty name (a doubled NUL in a list, an empty operand) is refused in
    # its place, never run in the batch's own directory; the names after it
    # keep their places.
    Input ok '2\n1 2\n'
    Input next '2\n3 4\n'
    printf 'inputs/ok\0\0inputs/next\0' >"$scratch/list"
    Batch --results results.tsv --from list
    ExpectEq "list: status" 1 "$status"
    ExpectEq "list: stdout" $'0 2  the total was written\nrefused 1\n  : an empty name: not run' "$out"
    ExpectEq "list: results" $'directory\tstatus\tresult\ninputs/ok\t0\t3\n\trefused\tan empty name: not run\ninputs/next\t0\t7' "$(ResultsWithoutTimes)"
    Batch "" inputs/ok
    ExpectEq "operand: status" 1 "$status"
    ExpectEq "operand: stdout" $'0 1  the total was written\nrefused 1\n  : an empty name: not run' "$out"
    ExpectEq "the batch's own directory" "" "$(ls -A "$scratch" | grep '^korvane\.')"
    ;;

  slurm_array)
    # korvane-slurm-array's tasks, run as Slurm runs them (the task's number
    # in SLURM_ARRAY_TASK_ID), and its summary, which adds up every task's
    # results only when each holds its own chunk of the list: a task that is
    # missing, cut short or left by a job over another list fails it (4).
    array="$(dirname "$KORVANE_BATCH")/korvane-slurm-array"
    Task() {  # task number, arguments
      local task=$1
      shift
      RunIn "$scratch" env SLURM_ARRAY_TASK_ID="$task" timeout "$BOUND" "$array" "$@"
    }
    Summary() { RunIn "$scratch" timeout "$BOUND" "$array" --summary "$@"; }
    for i in 0 1 2 3 4; do Input "$i" "2\n$i 1\n"; done
    Input 5 '1\n-\n'
    printf 'inputs/%s\0' 0 1 2 3 4 5 >"$scratch/dirs"
    Task 0 dirs 4
    ExpectEq "task 0: status" 0 "$status"
    ExpectEq "task 0: stdout" $'task 0\n0 4  the total was written' "$out"
    ExpectEq "task 0: results" $'directory\tstatus\tresult\ninputs/0\t0\t1\ninputs/1\t0\t2\ninputs/2\t0\t3\ninputs/3\t0\t4' \
      "$(sed '1s/\tmilliseconds$//; 2,$s/\t[0-9]*$//' "$scratch/dirs.task-0")"
    Summary dirs 4
    ExpectEq "task 1 missing: summary" $'task 1 missing\n0 4  the total was written' "$out"
    ExpectEq "task 1 missing: status" 4 "$status"
    Task 1 dirs 4
    ExpectEq "task 1: status (a run stopped: the task did its work)" 0 "$status"
    ExpectEq "task 1: stdout" $'task 1\n0 1  the total was written\n106 1  a token is not a number, or out of range\n  inputs/5' "$out"
    Summary dirs 4
    ExpectEq "summary" $'0 5  the total was written\n106 1  a token is not a number, or out of range\n  inputs/5' "$out"
    ExpectEq "summary: status" 1 "$status"
    ExpectEq "no new file left" "" "$(ls -A "$scratch" | grep -F .korvane-batch.)"
    # A task run again that stops before it writes its results (its working
    # directory cannot be made) leaves no earlier job's results under its
    # name: the summary finds the task missing, never sums the old ones.
    RunIn "$scratch" env SLURM_ARRAY_TASK_ID=0 TMPDIR=/nonexistent timeout "$BOUND" "$array" dirs 4
    ExpectEq "task 0 again, stopped: status" 4 "$status"
    Summary dirs 4
    ExpectEq "task 0 again, stopped: summary" $'task 0 missing\n0 1  the total was written\n106 1  a token is not a number, or out of range\n  inputs/5' "$out"
    ExpectEq "task 0 again, stopped: summary status" 4 "$status"
    Task 0 dirs 4
    # Usage errors, and task numbers and chunks past any list, overflowing none.
    for arguments in "2|dirs 4|task 2: chunks of 4 end before it: dirs holds 6 directories" \
      "18446744073709551615|dirs 2|task 18446744073709551615: chunks of 2 end before it: dirs holds 6 directories" \
      "4611686018427387904|dirs 4|task 4611686018427387904: chunks of 4 end before it: dirs holds 6 directories" \
      "|dirs|no SLURM_ARRAY_TASK_ID: submit it with sbatch --array" \
      "1x|dirs|SLURM_ARRAY_TASK_ID is not a task number: [1x]" \
      "0|dirs 0|the chunk must be a whole number from 1 to 18446744073709551615, not [0]" \
      "0|dirs 18446744073709551616|the chunk must be a whole number from 1 to 18446744073709551615, not [18446744073709551616]" \
      "0|nolist|nolist: No such file or directory"; do
      IFS='|' read -r task words message <<<"$arguments"
      Task "$task" $words
      ExpectEq "[$task $words]: status" 2 "$status"
      ExpectEq "[$task $words]: message" "korvane-slurm-array: $message" "$(head -1 <<<"$err")"
    done
    # Without a korvane-batch beside it or on PATH: a usage error that says so.
    mkdir "$scratch/lone"
    cp "$array" "$scratch/lone/"
    if PATH=/usr/bin:/bin command -v korvane-batch >/dev/null; then
      echo "the lone script's check is left out: korvane-batch is installed in /usr/bin or /bin"
    else
      RunIn "$scratch" env PATH=/usr/bin:/bin timeout "$BOUND" "$scratch/lone/korvane-slurm-array" --summary dirs 4
      ExpectEq "no korvane-batch: status" 2 "$status"
      ExpectEq "no korvane-batch: message" "korvane-slurm-array: no korvane-batch beside $scratch/lone or on PATH" "$err"
    fi
    for chunk in 9223372036854775807 18446744073709551615; do
      Summary dirs "$chunk"
      ExpectEq "chunk $chunk: summary" "task 0: dirs.task-0: holds 4 directories, its chunk 6" "$out"
      ExpectEq "chunk $chunk: status" 4 "$status"
    done
    # The results of a job over another list, under this list's name.
    printf 'inputs/%s\0' 0 1 3 2 >"$scratch/other"
    Task 0 other 4
    mv "$scratch/other.task-0" "$scratch/dirs.task-0"
    Summary dirs 4
    ExpectEq "another list's task: summary" $'task 0: dirs.task-0: line 4 is [inputs/3], the chunk\'s directory [inputs/2]: results of another list\n0 1  the total was written\n106 1  a token is not a number, or out of range\n  inputs/5' "$out"
    ExpectEq "another list's task: status" 4 "$status"
    # A task file cut short, and one that is not a results file at all.
    Task 0 dirs 4
    truncate -s -3 "$scratch/dirs.task-0"
    Summary dirs 4
    ExpectEq "cut short: summary" "task 0: dirs.task-0: line 5 has no line end (a file cut short)" "$(head -1 <<<"$out")"
    ExpectEq "cut short: status" 4 "$status"
    : >"$scratch/dirs.task-0"
    Summary dirs 4
    ExpectEq "empty: summary" "task 0: dirs.task-0: not a results file of korvane-batch (no header line)" "$(head -1 <<<"$out")"
    ExpectEq "empty: status" 4 "$status"
    # A link planted under a task's name: the task writes nothing through it.
    echo victim >"$scratch/victim"
    ln -sf "$scratch/victim" "$scratch/dirs.task-0"
    Task 0 dirs 4
    ExpectEq "planted link: status" 2 "$status"
    ExpectEq "planted link: victim" victim "$(cat "$scratch/victim")"
    Summary dirs 4
    ExpectEq "planted link: summary" "task 0: dirs.task-0 is a symbolic link: not read" "$(head -1 <<<"$out")"
    ExpectEq "planted link: status" 4 "$status"
    # The list's directory full: the task's results cannot be written (3),
    # and the summary does not take the task for done.
    if [[ $(id -u) -eq 0 ]] && mkdir "$scratch/full" && mount -t tmpfs -o size=64k tmpfs "$scratch/full" 2>/dev/null; then
      trap 'umount "$scratch/full"; rm -rf "$scratch"' EXIT
      cp "$scratch/dirs" "$scratch/full/dirs"
      dd if=/dev/zero of="$scratch/full/fill" bs=4k 2>/dev/null
      Task 0 full/dirs 4
      ExpectEq "full: status" 3 "$status"
      ExpectMatch "full: message" '^korvane-slurm-array: full/dirs.task-0: No space left on device: the results are not recorded$' "$err"
      Summary full/dirs 4
      ExpectEq "full: summary" $'task 0 missing\ntask 1 missing' "$out"
      ExpectEq "full: summary status" 4 "$status"
    else
      echo "the full-disk check is left out: it needs root to mount a tmpfs"
    fi
    ;;

  usage)
    # Usage errors exit with 2 before anything runs; no progress line when
    # standard error is not a terminal, one when it is.
    Input ok '2\n1 2\n'
    for arguments in "" "-j 0 inputs/ok" "--timeout x inputs/ok" "--from" "--from list inputs/ok" "--nope inputs/ok" \
      "--korvane /nonexistent inputs/ok" "--summarize" "-j 100001 inputs/ok" "-j 010 inputs/ok"; do
      Batch $arguments
      ExpectEq "[$arguments]: status" 2 "$status"
      ExpectMatch "[$arguments]: message" '^korvane-batch: ' "$err"
      ExpectEq "[$arguments]: nothing ran" "korvane.in" "$(ls -A "$inputs/ok")"
    done
    # The largest number of jobs the usage names is taken.
    Batch -j 100000 inputs/ok
    ExpectEq "-j 100000: status" 0 "$status"
    ExpectEq "-j 100000: stdout" "0 1  the total was written" "$out"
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
