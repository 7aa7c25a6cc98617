#!/usr/bin/env bash
# Installs what a purpose needs on a Debian 12 machine, when it is missing.
# Runs apt-get as root (directly or through sudo).
#   deps.sh run     the compiler and CMake: enough to build and run korvane
#   deps.sh test    what the test command needs (the default)
#   deps.sh bench   what the benchmarks need
#   deps.sh package what scripts/debian-package.sh --clean-root needs too
set -euo pipefail
source "$(dirname "$0")/platforms.sh"

purpose=${1:-test}
run_packages=(g++ cmake make binutils python3)
test_packages=("${run_packages[@]}" libgtest-dev libgmock-dev clang libclang-rt-14-dev
  # Installing and packaging: the manual page checks, `man`, and the Debian
  # packages built from debian/ and checked (scripts/debian-package.sh):
  # debhelper, lintian, autopkgtest, faketime for the second build's clock,
  # diffoscope to show how two builds differ.
  groff-base mandoc man-db dpkg-dev file debhelper lintian autopkgtest faketime diffoscope-minimal
  # The many-inputs recipes run for real: a one-node Slurm cluster, and GNU
  # parallel over ssh to an sshd on the loopback address.
  slurm-wlm munge parallel rsync openssh-server openssh-client)
# The cross builds (Windows with MinGW-w64 under Wine, Linux for other
# processors under user-mode emulation) and the binutils that read their
# reports: each build's packages in host/platforms.txt, each package once.
crossPackages=$(Platforms 'packages!=-' packages | tr ',' '\n' | sort -u)
mapfile -t -O "${#test_packages[@]}" test_packages <<<"$crossPackages"
bench_packages=("${run_packages[@]}" libbenchmark-dev valgrind gnuplot-nox)
# The clean Debian 12 root (mmdebstrap) and the fully varied builds.
package_packages=("${test_packages[@]}" mmdebstrap reprotest)

case "$purpose" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  bench) packages=("${bench_packages[@]}") ;;
  package) packages=("${package_packages[@]}") ;;
  *) echo "usage: deps.sh [run|test|bench|package]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep "install ok installed" >/dev/null || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

run=()
[[ $(id -u) -ne 0 ]] && run=(sudo)
"${run[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
