#!/usr/bin/env bash
# The README's GNU parallel block, with its -S naming this machine: an sshd
# the test starts on 127.0.0.1 (a free port, host and user keys made for it,
# its own configuration, korvane on the sessions' PATH), stopped at the end.
# Each input goes there and its korvane.out, report and status come back,
# checked like the local recipe; a stale korvane.out is removed first.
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

# Directory, korvane.in, then status, korvane.out (- for none), report start.
CASES=(
  "ok          | 4\r\n1 2 3 4\r\n | 0   | 19\r\n"
  "empty       |                | 0   | 0\r\n"
  "missing     | 3\n5\n         | 0   | 5\r\n"
  "bad         | 2\n7 1q\n      | 106 | -"
  "capacity    | 100001\n1\n    | 201 | -"
  "spaced name | 3\n5 5 5\n     | 0   | 25\r\n"
)
mkdir -p "$scratch/work"
for entry in "${CASES[@]}"; do
  IFS='|' read -r dir input _ <<<"$entry"
  dir="$scratch/work/inputs/$(Trim "$dir")"
  mkdir -p "$dir"
  printf "$(Trim "$input")" >"$dir/korvane.in"
done
# A result from an earlier run that the new run does not write.
echo 99 >"$scratch/work/inputs/bad/korvane.out"

started=$SECONDS
(cd "$scratch/work" && timeout 120 env PARALLEL_SSH="ssh -F $ssh/config" bash -c "$block" \
  >"$scratch/stdout" 2>"$scratch/stderr")
ExpectEq "block status" 0 "$?"
echo "parallel over ssh, ${#CASES[@]} directories: $((SECONDS - started)) s"
for entry in "${CASES[@]}"; do
  IFS='|' read -r dir _ expectedStatus expectedOut <<<"$entry"
  dir="$scratch/work/inputs/$(Trim "$dir")"
  expectedStatus=$(Trim "$expectedStatus")
  ExpectEq "$dir status" "$expectedStatus" "$(cat "$dir/korvane.status" 2>&1)"
  expectedOut=$(Trim "$expectedOut")
  if [[ "$expectedOut" == "-" ]]; then
    [[ ! -e "$dir/korvane.out" ]] || Failed "$dir: korvane.out after a stop"
    ExpectMatch "$dir report" "^Runtime error $expectedStatus at \\\$[0-9A-F]{8}"$'\r' "$(head -1 "$dir/korvane.report" 2>&1)"
  else
    ExpectEq "$dir korvane.out" "$(printf "$expectedOut" | od -c)" "$(od -c <"$dir/korvane.out")"
    ExpectEq "$dir report" 0 "$(stat -c %s "$dir/korvane.report" 2>&1)"
  fi
done
ExpectEq "remote files left" "" "$(timeout 10 ssh -F "$ssh/config" host1 'ls -A ~/inputs 2>/dev/null')"
[[ $failures -eq 0 ]] || { cat "$scratch/stderr" "$ssh/sshd.log" >&2; }
Finish
