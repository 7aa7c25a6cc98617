#!/bin/sh
# Rebuilds a -dbgsym package in place (see post-build.cmake). Usage: repack-dbgsym.sh PACKAGE
set -eu
package=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -R "$package" "$work/root"
cd "$work/root"
find usr/lib/debug -type f -exec chmod 0644 {} +
name=$(sed -n 's/^Package: //p' DEBIAN/control)
mkdir -p usr/share/doc
ln -s "${name%-dbgsym}" "usr/share/doc/$name"
find usr -type f -exec md5sum {} + | sort -k 2 >DEBIAN/md5sums
cd "$work"
dpkg-deb --root-owner-group -Zxz --build root "$package" >/dev/null
