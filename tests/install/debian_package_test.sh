#!/usr/bin/env bash
# The binary packages debian/ builds, found in KORVANE_PACKAGES (scripts/
# debian-package.sh builds them and runs this): their names, version,
# architecture, description and dependencies; the files of `cmake --install`
# under /usr with the program stripped, plus the examples and lintian's
# overrides; the debug package with the program's line tables under its build
# ID. Both are unpacked into a scratch root, never installed: the korvane
# there runs an example and its symbolizer reads the debug package's line
# tables. (debian/tests/ run the installed package.)
source "$(dirname "$0")/check.sh"
for tool in dpkg-deb dpkg-parsechangelog readelf; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is missing: bash scripts/deps.sh installs it" >&2; exit 77; }
done
[[ -d "${KORVANE_PACKAGES:-}" ]] || { Failed "KORVANE_PACKAGES names no directory of built packages"; Finish; }
version=$(dpkg-parsechangelog -l "$KORVANE_SOURCE/debian/changelog" -S Version)
ExpectEq "changelog version" "$KORVANE_VERSION" "$version"
architecture=$(dpkg --print-architecture)
deb="$KORVANE_PACKAGES/korvane_${version}_$architecture.deb"
ddeb="$KORVANE_PACKAGES/korvane-dbgsym_${version}_$architecture.deb"
for package in "$deb" "$ddeb"; do
  [[ -f "$package" ]] || { Failed "no $package: $(ls "$KORVANE_PACKAGES")"; Finish; }
done

ExpectEq Package korvane "$(dpkg-deb -f "$deb" Package)"
ExpectEq Version "$version" "$(dpkg-deb -f "$deb" Version)"
ExpectEq Architecture "$architecture" "$(dpkg-deb -f "$deb" Architecture)"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
# Every grep below reads its input to the end: one that quits at the first
# match may cut the writer off with SIGPIPE, and pipefail makes that a miss.
# The package's compiled programs: every ELF file in /usr/bin.
programs=()
for file in "$root"/usr/bin/*; do
  [[ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" == '177ELF' ]] && programs+=("$file")
done
ExpectMatch "compiled programs" "(^| )$root/usr/bin/korvane( |$)" "${programs[*]}"
# What dpkg-shlibdeps computes: the C library when a program is linked
# dynamically, nothing for static ones (cmake/ProgramLink.cmake); and always
# python3, which runs korvane-symbolize.
dynamic=no
for program in "${programs[@]}"; do
  readelf -d "$program" | grep '(NEEDED)' >/dev/null && dynamic=yes
done
if [[ $dynamic == yes ]]; then
  ExpectMatch Depends '(^|, )libc6 \(>= [0-9.]+\)' "$(dpkg-deb -f "$deb" Depends)"
  ExpectMatch "Depends python3" '(^|, )python3(,|$)' "$(dpkg-deb -f "$deb" Depends)"
else
  ExpectEq Depends python3 "$(dpkg-deb -f "$deb" Depends)"
fi
ExpectEq Recommends binutils "$(dpkg-deb -f "$deb" Recommends)"
ExpectMatch Description $'^least total cost .*\n .*korvane-symbolize' "$(dpkg-deb -f "$deb" Description)"

Files() { dpkg-deb -c "$1" | grep -v '^d' | sed 's|.* \./|./|' | sort; }
ExpectEq files "$(sort <<'END'
./usr/bin/korvane
./usr/bin/korvane-batch
./usr/bin/korvane-slurm-array
./usr/bin/korvane-symbolize
./usr/share/doc/korvane/changelog.gz
./usr/share/doc/korvane/copyright
./usr/share/doc/korvane/examples/small.in
./usr/share/lintian/overrides/korvane
./usr/share/man/man1/korvane-batch.1.gz
./usr/share/man/man1/korvane-slurm-array.1.gz
./usr/share/man/man1/korvane-symbolize.1.gz
./usr/share/man/man1/korvane.1.gz
END
)" "$(Files "$deb")"
ExpectEq "executables" 4 "$(dpkg-deb -c "$deb" | grep -c '^-rwxr-xr-x root/root .* \./usr/bin/')"

for page in korvane korvane-symbolize korvane-batch korvane-slurm-array; do
  cmp -s "$KORVANE_SOURCE/doc/$page.1" <(gzip -dc "$root/usr/share/man/man1/$page.1.gz") ||
    Failed "the packaged manual page is not doc/$page.1"
done
cmp -s "$KORVANE_SOURCE/debian/changelog" <(gzip -dc "$root/usr/share/doc/korvane/changelog.gz") ||
  Failed "the packaged changelog is not debian/changelog"
cmp -s "$KORVANE_SOURCE/debian/copyright" "$root/usr/share/doc/korvane/copyright" ||
  Failed "the packaged copyright is not debian/copyright"
# Each program stripped and bound now, and its line tables in the debug
# package, in a file named by its build ID; that package depends on this
# very korvane.
dpkg-deb -x "$ddeb" "$root"
buildIds=()
debugFiles=()
for program in "${programs[@]}"; do
  name=${program##*/}
  ExpectEq "$name sections" "" "$(readelf -S -W "$program" | grep -o -E ' \.(debug_[a-z]+|symtab|comment) ' | tr -d ' ')"
  ExpectEq "$name hardening" "BIND_NOW" "$(readelf -d "$program" | grep -o -w -E 'BIND_NOW|TEXTREL')"
  buildId=$(readelf -n "$program" 2>/dev/null | sed -n 's/^ *Build ID: *//p')
  buildIds+=("$buildId")
  debugFiles+=("./usr/lib/debug/.build-id/${buildId:0:2}/${buildId:2}.debug")
  readelf -S -W "$root/usr/lib/debug/.build-id/${buildId:0:2}/${buildId:2}.debug" | grep ' \.debug_line ' >/dev/null ||
    Failed "$name: no line tables in its debug file"
done
ExpectEq "dbgsym Depends" "korvane (= $version)" "$(dpkg-deb -f "$ddeb" Depends)"
ExpectEq "dbgsym Build-Ids" "$(printf '%s\n' "${buildIds[@]}" | sort)" "$(dpkg-deb -f "$ddeb" Build-Ids | tr ' ' '\n' | sort)"
# Debug information the programs share lies once in dwz's common file.
if [[ ${#programs[@]} -gt 1 ]]; then
  debugFiles+=("./usr/lib/debug/.dwz/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/korvane.debug")
fi
ExpectEq "dbgsym files" "$( (printf '%s\n' "${debugFiles[@]}"; echo "./usr/share/doc/korvane-dbgsym -> korvane") | sort)" \
  "$(Files "$ddeb")"

# As installed, from the scratch root: the korvane there runs the example and
# its symbolizer finds the line tables. The symbolizer looks for them under
# /usr/lib/debug, so the debug package's tree is shown there in a mount
# namespace of the test's own, which ends with it.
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
