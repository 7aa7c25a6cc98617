#!/usr/bin/env bash
# Builds the Debian source package from debian/ and its binary packages, and
# checks them, in build/debian/quick or build/debian/clean-root.
#
#   debian-package.sh               the quick check (CI; about 7 minutes on 2
#     cores): the source and binary packages built on this machine without
#     the tests (the release preset runs them); a second build at another
#     path, clock, time zone, locale and umask, byte for byte the same;
#     lintian; the package test; autopkgtest on this machine (null runner; the
#     packages are installed for the tests and purged afterwards).
#   debian-package.sh --clean-root  the full check (about 30 minutes and a
#     150 MB download): the binary packages built from the source package in
#     a fresh Debian 12 root holding build-essential and the Build-Depends
#     alone (mmdebstrap), the tests run by dh_auto_test; lintian and the
#     package test on them; autopkgtest in a copy of that root (chroot runner,
#     with /proc, which korvane-batch needs);
#     then reprotest's two builds, varied in every way it can vary here,
#     compared byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-quick}
case "$mode" in
  quick | --clean-root) ;;
  *) echo "usage: debian-package.sh [--clean-root]" >&2; exit 2 ;;
esac
source=$PWD
version=$(dpkg-parsechangelog -S Version)
architecture=$(dpkg --print-architecture)
out=$source/build/debian/${mode#--}
rm -rf "$out"
mkdir -p "$out"
export DEB_BUILD_OPTIONS="parallel=${DEB_PARALLEL:-2}"

# The tracked files as they are in the working tree, in DIR/korvane-VERSION.
Stage() {  # dir
  mkdir -p "$1/korvane-$version"
  git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$1/korvane-$version"
}

Note() { printf '\n== %s\n' "$*"; }

# The .debs of two builds compared; diffoscope shows any difference.
SameDebs() {  # first-dir second-dir
  local deb status=0
  for deb in "$1"/*.deb; do
    cmp -s "$deb" "$2/${deb##*/}" && continue
    echo "not reproducible: ${deb##*/}" >&2
    if command -v diffoscope >/dev/null; then diffoscope "$deb" "$2/${deb##*/}" >&2 || true; fi
    status=1
  done
  return $status
}

if [[ "$mode" == quick ]]; then
  Note "source and binary packages, built here without the tests"
  Stage "$out/a"
  (cd "$out/a/korvane-$version" && DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" dpkg-buildpackage -us -uc) \
    >"$out/build-a.log" 2>&1 || { tail -n 40 "$out/build-a.log" >&2; exit 1; }
  packages=$out/a

  Note "a second build at another path, clock, time zone, locale and umask"
  Stage "$out/b/elsewhere/deeper"
  clock=()
  command -v faketime >/dev/null && clock=(faketime -f '+397d')
  (cd "$out/b/elsewhere/deeper/korvane-$version" && umask 0002 &&
    TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" \
      "${clock[@]}" dpkg-buildpackage -us -uc -b) >"$out/build-b.log" 2>&1 ||
    { tail -n 40 "$out/build-b.log" >&2; exit 1; }
  SameDebs "$out/a" "$out/b/elsewhere/deeper"
  echo "the same .debs"
else
  Note "the source package, then its binary packages in a clean Debian 12 root"
  Stage "$out/src"
  (cd "$out/src/korvane-$version" && dpkg-buildpackage -us -uc -S) >"$out/source.log" 2>&1 ||
    { tail -n 40 "$out/source.log" >&2; exit 1; }
  mirror=$(bash scripts/debian-mirror.sh)
  mkdir -p "$out/clean"
  # The root holds build-essential (the buildd variant) and apt; apt-get
  # build-dep adds the Build-Depends and nothing else. The build runs as
  # root, as the tests expect (they drop privileges where they need to).
  mmdebstrap --variant=buildd --format=tar \
    --customize-hook='mkdir -p "$1/build" && chmod 1777 "$1/build"' \
    --customize-hook="copy-in $out/src/korvane_$version.dsc $out/src/korvane_$version.tar.xz /build" \
    --customize-hook='chroot "$1" sh -c "cd /build && dpkg-source -x korvane_*.dsc && apt-get build-dep -y ./korvane-*/"' \
    --customize-hook="chroot \"\$1\" sh -c 'cd /build/korvane-$version && DEB_BUILD_OPTIONS=\"$DEB_BUILD_OPTIONS\" dpkg-buildpackage -us -uc -b >/build/build.log 2>&1; echo \$? >/build/status'" \
    --customize-hook="sync-out /build $out/clean" \
    --customize-hook='rm -rf "$1/build"' \
    bookworm "$out/root.tar" "$mirror" >"$out/mmdebstrap.log" 2>&1 || { tail -n 40 "$out/mmdebstrap.log" >&2; exit 1; }
  [[ "$(cat "$out/clean/status")" == 0 ]] || { tail -n 60 "$out/clean/build.log" >&2; exit 1; }
  grep -E '^(100% tests passed|[0-9]+% tests passed)' "$out/clean/build.log" || true
  # The .changes of the whole: the source package and the binaries built from it.
  cp "$out/src/korvane_$version.dsc" "$out/src/korvane_$version.tar.xz" "$out/clean/"
  (cd "$out/clean/korvane-$version" && dpkg-genchanges -sa >"../korvane_${version}_$architecture.changes" 2>"$out/genchanges.log") ||
    { cat "$out/genchanges.log" >&2; exit 1; }
  packages=$out/clean
fi

Note "lintian"
KORVANE_SOURCE=$source KORVANE_CHANGES="$packages/korvane_${version}_$architecture.changes" bash tests/install/lintian_test.sh
Note "the package test"
KORVANE_SOURCE=$source KORVANE_VERSION=$version KORVANE_PACKAGES=$packages bash tests/install/debian_package_test.sh
echo "passed"

Note "autopkgtest"
debs=("$packages"/*.deb)
if [[ "$mode" == quick ]]; then
  if dpkg-query -W -f='${Status}' korvane 2>/dev/null | grep "install ok installed" >/dev/null; then
    echo "korvane is installed on this machine already; autopkgtest would replace it" >&2
    exit 1
  fi
  trap 'dpkg --purge korvane-dbgsym korvane >/dev/null 2>&1 || true' EXIT
  autopkgtest "${debs[@]}" "$packages/korvane_$version.dsc" -- null
else
  # A copy of the clean root, thrown away afterwards. The chroot runner,
  # not the unshare one: that one maps users through /etc/subuid, which a
  # root account here has no range in. The root's package lists were
  # cleaned when it was made: -U fetches them again.
  testbed=$out/testbed
  mkdir "$testbed"
  tar -xf "$out/root.tar" -C "$testbed"
  mount -t proc proc "$testbed/proc"
  trap 'umount "$testbed/proc" 2>/dev/null || true' EXIT
  autopkgtest -U "${debs[@]}" "$packages/korvane_$version.dsc" -- chroot "$testbed"
  umount "$testbed/proc"
  trap - EXIT
  rm -rf "$testbed"
  Note "reprotest: two builds varied in every way it varies here, without the tests"
  Stage "$out/reprotest"
  (cd "$out/reprotest/korvane-$version" &&
    DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS nocheck" reprotest --vary=-fileordering,-user_group,-domain_host \
      --store-dir "$out/reprotest-results" . -- null)
fi
