#!/usr/bin/env bash
# Runs the x86-64 build and a cross build of korvane (under QEMU's user-mode
# emulator) on the same generated inputs and compares korvane.out, the exit
# status and standard output (the report, with its addresses masked).
#   scripts/cross-parity.sh PRESET [COUNT] [SEED]
# PRESET is the preset of a cross build for Linux in host/platforms.txt,
# which names its emulator. Needs build/release/korvane and
# build/PRESET/korvane.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/platforms.sh
presets=$(Platforms system=linux 'preset!=-' 'emulator!=-' preset | paste -s -d '|')
preset=${1:?usage: cross-parity.sh $presets [COUNT] [SEED]}
count=${2:-600}
seed=${3:-1}
emulator=$(Platforms system=linux "preset=$preset" 'emulator!=-' emulator)
[[ -n "$emulator" ]] || { echo "no cross build for Linux with an emulator has the preset $preset ($presets)" >&2; exit 2; }
native=$PWD/build/release/korvane
cross=$PWD/build/$preset/korvane
emulator=$(command -v "$emulator") || { echo "$emulator is not installed: bash scripts/deps.sh test" >&2; exit 2; }
[[ -x "$native" && -x "$cross" ]] || { echo "build the release and $preset presets first" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One input of the given kind: counts, values of every size and sign, the
# layouts the reader accepts and the mistakes it reports.
Generate() {
  awk -v kind="$1" -v seed="$2" '
    function digits(n,   s, i) { s = int(1 + rand() * 9); for (i = 1; i < n; i++) s = s int(rand() * 10); return s }
    function value(   r) {
      r = rand()
      if (r < 0.4) return int(rand() * 2001) - 1000
      if (r < 0.6) return (rand() < 0.5 ? "-" : "") digits(int(1 + rand() * 18))
      if (r < 0.7) return (rand() < 0.5 ? "9223372036854775807" : "-9223372036854775808")
      if (r < 0.8) return (rand() < 0.5 ? "-" : "") digits(19)
      return int(rand() * 100)
    }
    function gap(   r) { r = rand(); return r < 0.6 ? "\n" : r < 0.75 ? " " : r < 0.85 ? "\t" : r < 0.95 ? "\r\n" : "  \n " }
    BEGIN {
      srand(seed)
      n = int(rand() * 60)
      if (kind == 0) { printf "%d\n", n; for (i = 0; i < n; i++) printf "%s%s", value(), gap() }
      else if (kind == 1) { printf "%d%s", n + 1, gap(); for (i = 0; i < n; i++) printf "%s%s", value(), gap() }  # one value short
      else if (kind == 2) { printf "%d\n", n; for (i = 0; i < n; i++) printf "%s%s", (i == int(n / 2) ? "1x2" : value()), gap() }
      else if (kind == 3) { r = rand(); printf "%s\n", r < 0.3 ? "0" : r < 0.6 ? "-3" : r < 0.8 ? "1\n42" : "2147483648" }
      else if (kind == 4) { r = rand(); printf "%s", r < 0.5 ? "" : "  \n\t\r\n" }
      else if (kind == 5) { printf "+%d\n", n; for (i = 0; i < n; i++) printf "%s%s", (rand() < 0.5 ? "+00" int(rand() * 50) : "-0"), gap() }
      else if (kind == 6) { printf "%d\n", n + 2; for (i = 0; i < n + 2; i++) printf "%s\n", (rand() < 0.5 ? "9223372036854775807" : "4611686018427387904") }
      else { printf "%d\n", n; for (i = 0; i < n; i++) printf "%s%s", (rand() < 0.9 ? value() : "99999999999999999999"), gap() }
    }'
}

# Runs one build in its directory: status, standard output with its addresses
# masked, and korvane.out if written.
RunIn() {
  local dir=$1; shift
  (cd "$dir" && { "$@" >stdout 2>stderr; echo $? >status; } || true)
  sed -i 's/\$[0-9A-F]\{8\}/$ADDRESS/g' "$dir/stdout"
}

differences=0
retried=0
declare -A statuses=()
for ((i = 0; i < count; i++)); do
  kind=$((i % 9))
  rm -rf "$work/native" "$work/cross"
  mkdir "$work/native" "$work/cross"
  if ((kind != 8)); then  # kind 8: no korvane.in at all
    Generate "$kind" "$((seed * 100000 + i))" >"$work/native/korvane.in"
    cp "$work/native/korvane.in" "$work/cross/korvane.in"
  fi
  RunIn "$work/native" "$native"
  RunIn "$work/cross" "$emulator" "$cross"
  status=$(<"$work/native/status")
  statuses[$status]=$((${statuses[$status]:-0} + 1))
  # A difference is run again once: korvane is deterministic, so one that
  # goes away was the emulator's (seen once in about a thousand runs of the
  # 32-bit x86 build on a loaded machine: status 1, nothing printed). Each
  # such case is named, and counted apart.
  if ! diff -r "$work/native" "$work/cross" >/dev/null; then
    first=$(diff -r "$work/native" "$work/cross" || true)
    rm -f "$work/cross/stdout" "$work/cross/stderr" "$work/cross/status" "$work/cross/korvane.out"
    RunIn "$work/cross" "$emulator" "$cross"
    if diff -r "$work/native" "$work/cross" >/dev/null; then
      retried=$((retried + 1))
      echo "case $i (kind $kind) differed once and agreed when run again:" >&2
      echo "$first" >&2
      continue
    fi
    differences=$((differences + 1))
    echo "case $i (kind $kind) differs:" >&2
    diff -r "$work/native" "$work/cross" >&2 || true
  fi
done
tally=""
for status in $(printf '%s\n' "${!statuses[@]}" | sort -n); do tally+=" $status:${statuses[$status]}"; done
echo "$count inputs, $differences differences, $retried agreeing when run again; statuses (status:inputs):$tally"
((differences == 0))
