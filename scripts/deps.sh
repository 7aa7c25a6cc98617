#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine, when it is
# missing. Runs apt-get as root (directly or through sudo).
set -euo pipefail

packages=(g++ cmake make binutils libgtest-dev libgmock-dev clang libclang-rt-14-dev)
# Installing and packaging: the manual page checks, `man`, and `cpack -G DEB` (dpkg-shlibdeps).
packages+=(groff-base mandoc man-db dpkg-dev file)
# Windows builds (MinGW-w64) and their tests under Wine.
packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64)
if [[ "${1:-}" == "--bench" ]]; then packages+=(libbenchmark-dev valgrind); fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

run=()
[[ $(id -u) -ne 0 ]] && run=(sudo)
"${run[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
