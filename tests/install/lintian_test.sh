#!/usr/bin/env bash
# lintian, pedantic and with experimental tags, on the .deb and its -dbgsym
# package as cpack builds them: no tag of any level, but those listed with a
# reason in packaging/debian/*.lintian-overrides.
source "$(dirname "$0")/check.sh"
command -v lintian >/dev/null || { echo "SKIPPED: lintian is missing: bash scripts/deps.sh test installs it" >&2; exit 77; }

cpack --config "$KORVANE_BUILD/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; Failed "cpack -G DEB"; Finish; }
packages=("$scratch/package"/*.deb "$scratch/package"/*.ddeb)
ExpectEq packages 2 "${#packages[@]}"

# The overrides of a package that cannot carry them (a debug package holds
# debug files only), as lintian's own format: "package: tag", after comments.
suppressed=$(cat "$KORVANE_SOURCE"/packaging/debian/*.lintian-overrides | grep -v -E '^(#|$)' | sed 's/^[^:]*: *//' | paste -s -d ,)
lintian --pedantic --display-info --display-experimental --show-overrides --no-tag-display-limit \
  ${suppressed:+--suppress-tags "$suppressed"} "${packages[@]}" >"$scratch/lintian.log" 2>&1
lintianStatus=$?
tags=$(grep -E '^[EWIPX]: ' "$scratch/lintian.log")
ExpectEq "lintian tags" "" "$tags"
ExpectEq "lintian status" 0 "$lintianStatus"
[[ $failures -eq 0 ]] || cat "$scratch/lintian.log" >&2
Finish
