#!/usr/bin/env bash
# korvane-slurm-array on a one-node Slurm cluster that this test starts as
# root (munged, slurmctld, slurmd on the loopback address, in a scratch
# directory) and stops at the end: an array job over a few hundred input
# directories of every outcome, a chunk per task, where earlier results
# that the new runs must replace were left; every directory's status,
# korvane.out and report, and the summary; then a job one of whose tasks
# never ran, which the summary must not pass (status 4). Skipped (status 77) when Slurm or
# munge is not installed: bash scripts/deps.sh test installs them.
source "$(dirname "$0")/check.sh"
readonly SKIP=77
for tool in munged mungekey slurmctld slurmd sbatch sinfo scontrol; do
  command -v "$tool" >/dev/null || PATH="$PATH:/usr/sbin"
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (bash scripts/deps.sh test installs slurm-wlm and munge)"; exit $SKIP; }
done
[[ $(id -u) -eq 0 ]] || { echo "skipped: the cluster is started as root"; exit $SKIP; }

readonly SCRIPT="$(dirname "$KORVANE")/korvane-slurm-array"
readonly DIRS=300 CHUNK=40
readonly WAIT_SECONDS=300
cluster="$scratch/cluster"
mkdir -p "$cluster"/{state,spool,munge}
daemonPids=()
Stop() {
  local pid
  for pid in "${daemonPids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${daemonPids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap Stop EXIT

FreePort() {  # a TCP port nothing listens on at 127.0.0.1
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  return 1
}

# munge: its own key, socket and files.
mungekey -c -k "$cluster/munge/key" -b 1024 2>/dev/null || dd if=/dev/urandom of="$cluster/munge/key" bs=1024 count=1 2>/dev/null
chmod 0400 "$cluster/munge/key"
munged --force --foreground --key-file="$cluster/munge/key" --socket="$cluster/munge/socket" \
  --pid-file="$cluster/munge/pid" --seed-file="$cluster/munge/seed" --log-file="$cluster/munge/log" &
daemonPids+=($!)

host=$(hostname -s)
export SLURM_CONF="$cluster/slurm.conf"
cat >"$SLURM_CONF" <<CONF
ClusterName=korvanetest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$(FreePort)
SlurmdPort=$(FreePort)
SlurmUser=root
AuthType=auth/munge
AuthInfo=socket=$cluster/munge/socket
CredType=cred/munge
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=korvane Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
# The daemons' own records hold the reason when the cluster does not start.
ShowLogs() { tail -n 20 "$cluster"/*.log "$cluster/munge/log" >&2 2>/dev/null; }
for _ in $(seq 50); do [[ -S "$cluster/munge/socket" ]] && break; sleep 0.1; done
slurmctld -D -i >"$cluster/slurmctld.out" 2>&1 &
daemonPids+=($!)
slurmd -D >"$cluster/slurmd.out" 2>&1 &
daemonPids+=($!)
idle=0
for _ in $(seq 60); do
  [[ "$(sinfo -h -o %t 2>/dev/null)" == idle ]] && { idle=1; break; }
  sleep 1
done
echo "cluster up: $SECONDS s"
[[ $idle -eq 1 ]] || { Failed "the node is not idle after 60 s: $(sinfo 2>&1)"; ShowLogs; Finish; }

# The inputs, a fifth of each outcome, and the list of their directories.
CASES=(
  "4\r\n1 2 3 4\r\n | 0   | 19\r\n"
  "2\n5\n            | 0   | 5\r\n"
  "2\n7 1q\n         | 106 | -"
  "100001\n1\n       | 201 | -"
  "                  | 0   | 0\r\n"
)
mkdir -p "$scratch/work/inputs"
cd "$scratch/work" || exit 1
for ((i = 0; i < DIRS; i++)); do
  IFS='|' read -r input _ <<<"${CASES[i % 5]}"
  mkdir -p "inputs/run $i"
  printf "$(Trim "$input")" >"inputs/run $i/korvane.in"
done
find inputs -name korvane.in -printf '%h\0' >dirs
tasks=$(((DIRS + CHUNK - 1) / CHUNK))
# Results of an earlier run: a total where the run now stops, a status of 0
# where it now fails; the runs must leave neither.
for ((i = 0; i < DIRS; i++)); do
  IFS='|' read -r _ expectedStatus _ <<<"${CASES[i % 5]}"
  [[ $(Trim "$expectedStatus") == 0 ]] && continue
  echo 99 >"inputs/run $i/korvane.out"
  echo 0 >"inputs/run $i/korvane.status"
done

started=$SECONDS
timeout "$WAIT_SECONDS" env PATH="$(dirname "$KORVANE"):$PATH" \
  sbatch --array="0-$((tasks - 1))" --wait --output="$scratch/work/task-%a.log" --quiet "$SCRIPT" dirs "$CHUNK" \
  >"$scratch/sbatch.out" 2>&1
ExpectEq "sbatch --wait status" 0 "$?"
echo "array of $tasks tasks over $DIRS directories: $((SECONDS - started)) s"

for ((i = 0; i < DIRS; i++)); do
  IFS='|' read -r _ expectedStatus expectedOut <<<"${CASES[i % 5]}"
  dir="inputs/run $i"
  ExpectEq "$dir status" "$(Trim "$expectedStatus")" "$(cat "$dir/korvane.status" 2>&1)"
  expectedOut=$(Trim "$expectedOut")
  if [[ "$expectedOut" == "-" ]]; then
    [[ ! -e "$dir/korvane.out" ]] || Failed "$dir: korvane.out after a stop"
    ExpectMatch "$dir report" "^Runtime error $(Trim "$expectedStatus") at \\\$[0-9A-F]{8}"$'\r' "$(head -1 "$dir/korvane.report")"
  else
    ExpectEq "$dir korvane.out" "$(printf "$expectedOut" | od -c)" "$(od -c <"$dir/korvane.out")"
    ExpectEq "$dir report" 0 "$(stat -c %s "$dir/korvane.report")"
  fi
done
# The summary is korvane-batch's: counts, and the first directories of each
# status other than 0 in the order of the list.
Expected() {  # status, what it means
  local name shown=0 count=0 lines=""
  while IFS= read -r -d '' name; do
    IFS='|' read -r _ expectedStatus _ <<<"${CASES[${name##* } % 5]}"
    [[ $(Trim "$expectedStatus") == "$1" ]] || continue
    count=$((count + 1))
    [[ $shown -lt 3 ]] && { lines+=$'\n'"  $name"; shown=$((shown + 1)); }
  done <"$scratch/work/dirs"
  printf '%s %d  %s%s\n  and %d more' "$1" "$count" "$2" "$lines" $((count - 3))
}
RunIn "$scratch/work" bash "$SCRIPT" --summary dirs "$CHUNK"
ExpectEq "summary" "0 180  the total was written"$'\n'"$(Expected 106 'a token is not a number, or out of range')"$'\n'"$(Expected 201 'the count is above the capacity, or a fault')" "$out"
ExpectEq "summary status (runs stopped)" 1 "$status"
ExpectEq "task logs: a summary each" "$tasks" "$(cat "$scratch/work"/task-*.log | grep -c -E '^0 [0-9]+  the total was written$')"
ExpectEq "task logs: nothing else" "" "$(cat "$scratch/work"/task-*.log | grep -v -E '^(task [0-9]+|[0-9]+ [0-9]+  [^ ].*|  .*)$')"

# A job whose last task never ran, over directories that all give 0: the
# summary names the task and fails.
printf '%s\0' "inputs/run 0" "inputs/run 1" "inputs/run 5" "inputs/run 6" "inputs/run 10" >"$scratch/work/zeros"
timeout "$WAIT_SECONDS" env PATH="$(dirname "$KORVANE"):$PATH" \
  sbatch --array=0-1 --wait --output="$scratch/work/zeros-%a.log" --quiet "$SCRIPT" zeros 2 \
  >"$scratch/sbatch.out" 2>&1
ExpectEq "sbatch --wait status, two tasks of three" 0 "$?"
RunIn "$scratch/work" bash "$SCRIPT" --summary zeros 2
ExpectEq "summary, a task missing" $'task 2 missing\n0 4  the total was written' "$out"
ExpectEq "summary status, a task missing" 4 "$status"
[[ $failures -eq 0 ]] || { cat "$scratch/sbatch.out" >&2; ShowLogs; }
Finish
