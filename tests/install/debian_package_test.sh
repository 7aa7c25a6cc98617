#!/usr/bin/env bash
# `cpack -G DEB` from the build tree: the package's name, version,
# architecture, description and computed dependencies; the same files
# as `cmake --install`, under /usr, with the program stripped; the debug
# package beside it with the program's line tables under its build ID; and,
# run from the packages' files unpacked into a scratch root, a korvane that
# runs an example and a symbolizer that finds the line tables in the debug
# package. Nothing is installed on this machine: dpkg's database and lock
# are never touched.
source "$(dirname "$0")/check.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is missing: bash scripts/deps.sh installs it" >&2; exit 77; }
done

cpack --config "$KORVANE_BUILD/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; Failed "cpack -G DEB"; Finish; }
architecture=$(dpkg --print-architecture)
deb="$scratch/package/korvane_${KORVANE_VERSION}_$architecture.deb"
ddeb="$scratch/package/korvane-dbgsym_${KORVANE_VERSION}_$architecture.ddeb"
for package in "$deb" "$ddeb"; do
  [[ -f "$package" ]] || { Failed "no $package: $(ls "$scratch/package")"; Finish; }
done

ExpectEq Package korvane "$(dpkg-deb -f "$deb" Package)"
ExpectEq Version "$KORVANE_VERSION" "$(dpkg-deb -f "$deb" Version)"
ExpectEq Architecture "$architecture" "$(dpkg-deb -f "$deb" Architecture)"
# Every grep below reads its input to the end: one that quits at the first
# match may cut the writer off with SIGPIPE, and pipefail makes that a miss.
# What dpkg-shlibdeps computes: the C library, which korvane-batch links
# (korvane itself needs nothing when linked static, cmake/ProgramLink.cmake);
# and python3, which runs korvane-symbolize.
ExpectMatch Depends '(^|, )libc6 \(>= [0-9.]+\)(,|$)' "$(dpkg-deb -f "$deb" Depends)"
ExpectMatch "Depends python3" '(^|, )python3(,|$)' "$(dpkg-deb -f "$deb" Depends)"
ExpectEq Recommends binutils "$(dpkg-deb -f "$deb" Recommends)"
ExpectMatch Description $'^least total cost .*\n .*korvane-symbolize' "$(dpkg-deb -f "$deb" Description)"

Files() { dpkg-deb -c "$1" | grep -v '^d' | sed 's|.* \./|./|' | sort; }
ExpectEq files $'./usr/bin/korvane\n./usr/bin/korvane-batch\n./usr/bin/korvane-slurm-array\n./usr/bin/korvane-symbolize\n./usr/share/doc/korvane/changelog.gz\n./usr/share/doc/korvane/copyright\n./usr/share/man/man1/korvane-batch.1.gz\n./usr/share/man/man1/korvane-slurm-array.1.gz\n./usr/share/man/man1/korvane-symbolize.1.gz\n./usr/share/man/man1/korvane.1.gz' \
  "$(Files "$deb")"
ExpectEq "executables" 4 "$(dpkg-deb -c "$deb" | grep -c '^-rwxr-xr-x root/root .* \./usr/bin/')"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for page in korvane korvane-symbolize korvane-batch korvane-slurm-array; do
  cmp -s "$KORVANE_SOURCE/doc/$page.1" <(gzip -dc "$root/usr/share/man/man1/$page.1.gz") ||
    Failed "the packaged manual page is not doc/$page.1"
done
cmp -s "$KORVANE_SOURCE/packaging/debian/changelog" <(gzip -dc "$root/usr/share/doc/korvane/changelog.gz") ||
  Failed "the packaged changelog is not packaging/debian/changelog"
ExpectEq "changelog version" "$KORVANE_VERSION" "$(dpkg-parsechangelog -l "$KORVANE_SOURCE/packaging/debian/changelog" -S Version)"
ExpectEq "program sections" "" "$(readelf -S -W "$root/usr/bin/korvane" | grep -o -E ' \.(debug_[a-z]+|symtab|comment) ' | tr -d ' ')"

# The debug package: a file for each program, named by its build ID, with
# the line tables; it depends on this very korvane.
BuildId() { readelf -n "$1" | sed -n 's/^ *Build ID: *//p'; }
buildId=$(BuildId "$root/usr/bin/korvane")
batchBuildId=$(BuildId "$root/usr/bin/korvane-batch")
ExpectEq "dbgsym Depends" "korvane (= $KORVANE_VERSION)" "$(dpkg-deb -f "$ddeb" Depends)"
ExpectEq "dbgsym Build-Ids" "$(printf '%s\n' "$buildId" "$batchBuildId" | sort | paste -s -d ' ')" "$(dpkg-deb -f "$ddeb" Build-Ids)"
ExpectEq "dbgsym files" "$(printf './usr/lib/debug/.build-id/%s.debug\n' "${buildId:0:2}/${buildId:2}" "${batchBuildId:0:2}/${batchBuildId:2}" | sort)"$'\n'"./usr/share/doc/korvane-dbgsym -> korvane" \
  "$(Files "$ddeb")"
dpkg-deb -x "$ddeb" "$root"
readelf -S -W "$root/usr/lib/debug/.build-id/${buildId:0:2}/${buildId:2}.debug" | grep ' \.debug_line ' >/dev/null ||
  Failed "no line tables in the debug file"

# As installed, from the scratch root. The symbolizer looks for line tables
# under /usr/lib/debug, so the debug package's tree is shown there in a
# mount namespace of the test's own, which ends with it.
[[ $failures -eq 0 ]] || Finish
if [[ ! -d /usr/lib/debug ]] || ! unshare --mount --propagation private true 2>/dev/null; then
  echo "SKIPPED: the unpacked programs were not run: no /usr/lib/debug or no mount namespace (unshare --mount)" >&2
  exit 77
fi
unshare --mount --propagation private bash -c '
  mount --bind "$1/usr/lib/debug" /usr/lib/debug || exit 1
  source "$KORVANE_SOURCE/tests/install/check.sh"
  ExpectWorkingPrograms "$1/usr/bin"
  Finish' bash "$root" || Failed "the unpacked programs"
Finish
