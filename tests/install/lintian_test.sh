#!/usr/bin/env bash
# lintian, pedantic and with experimental tags, on the source package and
# every binary package of the .changes file KORVANE_CHANGES names (scripts/
# debian-package.sh builds them and runs this): no tag of any level, but those
# overridden with their reason in debian/ (shown as O: lines, not counted).
source "$(dirname "$0")/check.sh"
command -v lintian >/dev/null || { echo "SKIPPED: lintian is missing: bash scripts/deps.sh test installs it" >&2; exit 77; }
[[ -f "${KORVANE_CHANGES:-}" ]] || { Failed "KORVANE_CHANGES names no .changes file"; Finish; }
files=$(sed -n '/^Files:/,$p' "$KORVANE_CHANGES")
for name in 'korvane_[^ ]*\.dsc' 'korvane_[^ ]*\.deb' 'korvane-dbgsym_[^ ]*\.deb'; do
  ExpectMatch "checked: $name" " $name"$'(\n|$)' "$files"
done

lintian --pedantic --display-info --display-experimental --show-overrides --tag-display-limit 0 \
  "$KORVANE_CHANGES" >"$scratch/lintian.log" 2>&1
lintianStatus=$?
tags=$(grep -E '^[EWIPX]: ' "$scratch/lintian.log")
ExpectEq "lintian tags" "" "$tags"
ExpectEq "lintian status" 0 "$lintianStatus"
# Each override carries its reason: lintian shows it on the N: lines just
# above the O: line.
ExpectEq "overrides without a reason" "" "$(awk '/^O: / && previous !~ /^N: / { print } { previous = $0 }' "$scratch/lintian.log")"
[[ $failures -eq 0 ]] || cat "$scratch/lintian.log" >&2
Finish
