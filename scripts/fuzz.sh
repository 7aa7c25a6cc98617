#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs them on their seed corpora.
#
#   bash scripts/fuzz.sh --brief            each target for a short bounded time (CI)
#   bash scripts/fuzz.sh                    each target for 10 million executions
#   bash scripts/fuzz.sh --runs N           each target for N executions
#   bash scripts/fuzz.sh --seconds S        each target for S seconds
#   bash scripts/fuzz.sh --jobs N ...       up to N targets at a time (one core each)
#   bash scripts/fuzz.sh ... TARGET...      only the named targets
#
# The committed seeds in tests/fuzz/corpus/<target>/ are never changed: each
# run works on a copy in build/fuzz/work-corpus/<target>/, which long runs
# keep and grow from one run to the next. A finding (a crash, a sanitizer
# report or a disagreement with the model) is written to
# build/fuzz/findings/<target>/ and makes the script exit non-zero; rerun the
# target on that file to see it again, with KORVANE_FUZZ_VERBOSE=1 for the
# fills of the split and solver targets.
set -euo pipefail
cd "$(dirname "$0")/.."

brief=0
runs=10000000
seconds=""
jobs=1
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --brief) brief=1 ;;
    --runs) runs="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
BRIEF_SECONDS="${KORVANE_FUZZ_BRIEF_SECONDS:-20}"
build=build/fuzz

# The targets and the longest input of each, as tests/fuzz/CMakeLists.txt
# lists them.
cmake --preset fuzz >/dev/null
declare -A maxLength=()
allTargets=()
while read -r target length; do
  maxLength[$target]=$length
  allTargets+=("$target")
done <"$build/tests/fuzz/targets.txt"
[[ ${#targets[@]} -eq 0 ]] && targets=("${allTargets[@]}")
for target in "${targets[@]}"; do
  [[ -n "${maxLength[$target]:-}" ]] || { echo "fuzz.sh: no fuzz target $target" >&2; exit 2; }
done
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

# Runs one target; its summary line goes to build/fuzz/logs/TARGET.summary,
# and its status says whether it found anything.
run_target() {
  local target="$1"
  local binary="$build/tests/fuzz/$target"
  local seeds="tests/fuzz/corpus/$target"
  local work="$build/work-corpus/$target"
  local findings="$build/findings/$target"
  local log="$build/logs/$target.log"
  local limit status before after executions speed line
  if [[ $brief -eq 1 ]]; then
    rm -rf "$work"
    limit=(-max_total_time="$BRIEF_SECONDS")
  elif [[ -n "$seconds" ]]; then
    limit=(-max_total_time="$seconds")
  else
    limit=(-runs="$runs")
  fi
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  cp -n "$seeds"/* "$work"/ 2>/dev/null || true
  before=$(find "$findings" -type f | wc -l)

  echo "== $target: ${limit[*]}"
  status=0
  "$binary" "$work" \
    -dict=tests/fuzz/tokens.dict \
    -max_len="${maxLength[$target]}" \
    -timeout=60 \
    -print_final_stats=1 \
    -artifact_prefix="$findings/" \
    "${limit[@]}" >"$log" 2>&1 || status=$?

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  after=$(find "$findings" -type f | wc -l)
  line="$target: ${executions:-?} executions, ${speed:-?} exec/s, corpus $(find "$work" -type f | wc -l) inputs, $((after - before)) new finding(s), exit $status"
  echo "$line" >"$build/logs/$target.summary"
  echo "$line"
  if [[ $status -ne 0 || $after -gt $before ]]; then
    grep -E -m 5 "FINDING|ERROR|runtime error|SUMMARY" "$log" || tail -20 "$log"
    echo "   log: $log; findings: $findings/"
    return 1
  fi
}

failed=0
running=0
for target in "${targets[@]}"; do
  if [[ $running -ge $jobs ]]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while [[ $running -gt 0 ]]; do
  wait -n || failed=1
  running=$((running - 1))
done

echo "== fuzz summary"
for target in "${targets[@]}"; do cat "$build/logs/$target.summary"; done
exit "$failed"
