#!/usr/bin/env bash
# Runs a Windows test program under Wine: run_under_wine.sh WINE PROGRAM.
# A kernel without 32-bit support runs no 32-bit Windows program, under Wine
# either; Wine then starts nothing and prints no test. Status 77 says so and
# the test is skipped; anything else is the program's own outcome.
set -uo pipefail
wine=${1:-} program=${2:-}
if [[ -z "$wine" ]]; then
  echo "skipped: no Wine on this machine"
  exit 77
fi
output=$("$wine" "$program" 2>&1)
status=$?
printf '%s\n' "$output"
if [[ $status -ne 0 && "$output" != *"[==========]"* ]] &&
  grep -E 'ShellExecuteEx failed|Exec format error|Bad EXE format' <<<"$output" >/dev/null; then
  echo "skipped: Wine cannot run $(basename "$program") here (no 32-bit support in this kernel?)"
  exit 77
fi
exit "$status"
