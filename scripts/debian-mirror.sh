#!/usr/bin/env bash
# Prints the Debian archive this machine's apt takes its packages from: the
# first URI of a source whose suites hold the release itself (not -security
# or -updates), from the deb822 files under /etc/apt/sources.list.d or from
# the one-line sources.list. DEBIAN_MIRROR, when set, wins. Exit status 1
# when no such source is found.
set -euo pipefail
if [[ -n "${DEBIAN_MIRROR:-}" ]]; then
  echo "$DEBIAN_MIRROR"
  exit 0
fi
shopt -s nullglob
awk '
  BEGIN { IGNORECASE = 1 }
  FNR == 1 { uris = ""; suites = "" }
  /^[ \t]*$/ { if (uris != "" && suites ~ /(^| )[a-z]+( |$)/) { print uris; exit } uris = ""; suites = ""; next }
  /^URIs:/ { uris = $2 }
  /^Suites:/ { $1 = ""; suites = $0 }
  ENDFILE { if (uris != "" && suites ~ /(^| )[a-z]+( |$)/) { print uris; exit } }
' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 | grep . && exit 0
awk '$1 == "deb" && $0 !~ /-security|-updates|-backports/ {
  for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; exit }
}' /etc/apt/sources.list 2>/dev/null | head -n 1 | grep . && exit 0
echo "debian-mirror.sh: no Debian archive in apt's sources; set DEBIAN_MIRROR" >&2
exit 1
