#!/usr/bin/env bash
# `cpack -G DEB` from the build tree: the package's name, version,
# architecture, description and computed dependencies; the same files
# as `cmake --install`, under /usr; and, extracted into a scratch root, a
# korvane that runs an example and a symbolizer that finds it.
source "$(dirname "$0")/check.sh"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || Failed "$tool is missing: bash scripts/deps.sh installs it"
done

cpack --config "$KORVANE_BUILD/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; Failed "cpack -G DEB"; Finish; }
architecture=$(dpkg --print-architecture)
deb="$scratch/package/korvane_${KORVANE_VERSION}_$architecture.deb"
[[ -f "$deb" ]] || { Failed "no $deb: $(ls "$scratch/package")"; Finish; }

ExpectEq Package korvane "$(dpkg-deb -f "$deb" Package)"
ExpectEq Version "$KORVANE_VERSION" "$(dpkg-deb -f "$deb" Version)"
ExpectEq Architecture "$architecture" "$(dpkg-deb -f "$deb" Architecture)"
# What dpkg-shlibdeps computes: the C library for a dynamically linked
# program, nothing for a static one (cmake/ProgramLink.cmake).
if readelf -d "$KORVANE" | grep -q '(NEEDED)'; then
  ExpectMatch Depends '(^|, )libc6 \(>= [0-9.]+\)' "$(dpkg-deb -f "$deb" Depends)"
else
  ExpectEq Depends "" "$(dpkg-deb -f "$deb" Depends)"
fi
ExpectEq Recommends binutils "$(dpkg-deb -f "$deb" Recommends)"
ExpectMatch Description $'^least total cost .*\n .*korvane-symbolize' "$(dpkg-deb -f "$deb" Description)"

ExpectEq files $'./usr/bin/korvane\n./usr/bin/korvane-symbolize\n./usr/share/man/man1/korvane-symbolize.1.gz -> korvane.1.gz\n./usr/share/man/man1/korvane.1.gz' \
  "$(dpkg-deb -c "$deb" | grep -v '^d' | sed 's|.* \./|./|' | sort)"
ExpectEq "executables" 2 "$(dpkg-deb -c "$deb" | grep -c '^-rwxr-xr-x root/root .* \./usr/bin/')"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
ExpectWorkingPrograms "$root/usr/bin"
cmp -s "$KORVANE_SOURCE/doc/korvane.1" <(gzip -dc "$root/usr/share/man/man1/korvane.1.gz") ||
  Failed "the packaged manual page is not doc/korvane.1"
Finish
