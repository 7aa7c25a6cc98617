#!/usr/bin/env bash
# The README's GNU parallel block, with its -S naming this machine: an sshd
# the test starts on 127.0.0.1 (a free port, host and user keys made for it,
# its own configuration, korvane on the sessions' PATH, each session
# starting in a remote home of the test's own), stopped at the end. Two
# batches run at once over it, from two trees with the same names and other
# values: each input goes there and its korvane.out, report and status come
# back to its own tree, checked like the local recipe; a stale korvane.out
# is removed first; nothing is left in the remote home.
# Skipped (status 77) without sshd, ssh, rsync or parallel, or when not root.
source "$(dirname "$0")/check.sh"
readonly SKIP=77
for tool in /usr/sbin/sshd ssh ssh-keygen parallel rsync; do
  command -v "$tool" >/dev/null ||
    { echo "skipped: $tool is missing (bash scripts/deps.sh test installs openssh-server, parallel)"; exit $SKIP; }
done
[[ $(id -u) -eq 0 ]] || { echo "skipped: sshd is started as root"; exit $SKIP; }
block=$(sed -n '/^<!-- tests\/install\/parallel_ssh_test.sh/,/^```$/p' "$KORVANE_SOURCE/README.md" | sed '1,2d;$d')
[[ "$block" == *"-S 4/host1,4/host2 "* ]] || { Failed "no parallel block with -S 4/host1,4/host2 in README.md"; Finish; }

ssh="$scratch/ssh"
mkdir -p "$ssh"
sshdPid=""
Stop() {
  if [[ -n "$sshdPid" ]]; then
    ssh -F "$ssh/config" -O exit host1 >/dev/null 2>&1
    kill "$sshdPid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$sshdPid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$sshdPid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap Stop EXIT

port=""
for _ in $(seq 100); do
  candidate=$((20000 + RANDOM % 20000))
  (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null || { port=$candidate; break; }
done
[[ -n "$port" ]] || { Failed "no free port"; Finish; }

# Every session starts in the remote home, as a login starts in the user's
# home, so that nothing of another run on this machine is seen there.
remote="$scratch/remote"
mkdir -p "$remote"
cat >"$ssh/session" <<SESSION
#!/bin/sh
cd '$remote' || exit 255
exec /bin/sh -c "\$SSH_ORIGINAL_COMMAND"
SESSION
chmod +x "$ssh/session"
ssh-keygen -q -t ed25519 -N '' -f "$ssh/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$ssh/user_key"
cp "$ssh/user_key.pub" "$ssh/authorized_keys"
echo "[127.0.0.1]:$port $(cat "$ssh/host_key.pub")" >"$ssh/known_hosts"
cat >"$ssh/sshd_config" <<CONF
ListenAddress 127.0.0.1
Port $port
HostKey $ssh/host_key
PidFile $ssh/sshd.pid
AuthorizedKeysFile $ssh/authorized_keys
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
MaxStartups 20
MaxSessions 20
SetEnv "PATH=$(dirname "$KORVANE"):/usr/local/bin:/usr/bin:/bin"
ForceCommand $ssh/session
CONF
cat >"$ssh/config" <<CONF
Host host1 host2
  HostName 127.0.0.1
  Port $port
  User root
  IdentityFile $ssh/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $ssh/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 10
  # One connection for the many sessions of each job: a login costs about
  # a second on a loaded machine.
  ControlMaster auto
  ControlPath $ssh/master-%C
  ControlPersist 30
CONF
mkdir -p /run/sshd  # sshd's privilege separation directory
/usr/sbin/sshd -D -e -f "$ssh/sshd_config" 2>"$ssh/sshd.log" &
sshdPid=$!
up=0
for _ in $(seq 50); do
  timeout 10 ssh -F "$ssh/config" host1 true 2>/dev/null && { up=1; break; }
  sleep 0.2
done
[[ $up -eq 1 ]] || { Failed "no ssh session: $(cat "$ssh/sshd.log")"; Finish; }

# Directory, korvane.in (%d: the batch's own value, 4 in the first, 5 in
# the second), status, korvane.out in each batch (- for none).
CASES=(
  "ok          | 4\r\n1 2 3 %d\r\n | 0   | 19\r\n | 20\r\n"
  "empty       |                 | 0   | 0\r\n  | 0\r\n"
  "missing     | 3\n%d\n          | 0   | 4\r\n  | 5\r\n"
  "bad         | 2\n7 1q\n       | 106 | -      | -"
  "capacity    | 100001\n1\n     | 201 | -      | -"
  "spaced name | 3\n%d 5 5\n     | 0   | 23\r\n | 25\r\n"
)
for batch in 1 2; do
  for entry in "${CASES[@]}"; do
    IFS='|' read -r dir input _ <<<"$entry"
    dir="$scratch/work$batch/inputs/$(Trim "$dir")"
    mkdir -p "$dir"
    printf "$(Trim "$input")" $((batch + 3)) >"$dir/korvane.in"
  done
  # A result from an earlier run that the new run does not write.
  echo 99 >"$scratch/work$batch/inputs/bad/korvane.out"
done

started=$SECONDS
batches=()
for batch in 1 2; do
  (cd "$scratch/work$batch" && timeout 120 env PARALLEL_SSH="ssh -F $ssh/config" bash -c "$block" \
    >"$scratch/stdout$batch" 2>"$scratch/stderr$batch"; echo $? >"$scratch/status$batch") &
  batches+=($!)
done
wait "${batches[@]}"
echo "two batches at once over ssh, ${#CASES[@]} directories each: $((SECONDS - started)) s"
for batch in 1 2; do
  ExpectEq "batch $batch: block status" 0 "$(cat "$scratch/status$batch")"
  for entry in "${CASES[@]}"; do
    IFS='|' read -r dir _ expectedStatus expectedOut1 expectedOut2 <<<"$entry"
    dir="$scratch/work$batch/inputs/$(Trim "$dir")"
    expectedStatus=$(Trim "$expectedStatus")
    ExpectEq "$dir status" "$expectedStatus" "$(cat "$dir/korvane.status" 2>&1)"
    expectedOut=$(Trim "$expectedOut1")
    [[ $batch -eq 2 ]] && expectedOut=$(Trim "$expectedOut2")
    if [[ "$expectedOut" == "-" ]]; then
      [[ ! -e "$dir/korvane.out" ]] || Failed "$dir: korvane.out after a stop"
      ExpectMatch "$dir report" "^Runtime error $expectedStatus at \\\$[0-9A-F]{8}"$'\r' "$(head -1 "$dir/korvane.report" 2>&1)"
    else
      ExpectEq "$dir korvane.out" "$(printf "$expectedOut" | od -c)" "$(od -c <"$dir/korvane.out" 2>&1)"
      ExpectEq "$dir report" 0 "$(stat -c %s "$dir/korvane.report" 2>&1)"
    fi
  done
done
# Each job's working directory is gone; parallel's own folder for them stays.
ExpectEq "remote files left" "" "$(cd "$remote" && find . -mindepth 1 ! -path ./.parallel ! -path ./.parallel/tmp)"
[[ $failures -eq 0 ]] || { cat "$scratch"/stderr[12] "$ssh/sshd.log" >&2; }
Finish
