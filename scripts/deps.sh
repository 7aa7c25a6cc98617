#!/usr/bin/env bash
# Installs what a purpose needs on a Debian 12 machine, when it is missing.
# Runs apt-get as root (directly or through sudo).
#   deps.sh run     the compiler and CMake: enough to build and run korvane
#   deps.sh test    what the test command needs (the default)
#   deps.sh bench   what the benchmarks need
#   deps.sh package what scripts/debian-package.sh --clean-root needs too
set -euo pipefail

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
  slurm-wlm munge parallel rsync openssh-server openssh-client
  # Windows builds (MinGW-w64) and their tests under Wine.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64
  # The cross builds for Linux (64-bit ARM, 32-bit x86, 64-bit RISC-V) and
  # their tests under user-mode emulation.
  g++-aarch64-linux-gnu libc6-dev-arm64-cross binutils-aarch64-linux-gnu
  g++-i686-linux-gnu libc6-dev-i386-cross binutils-i686-linux-gnu
  g++-riscv64-linux-gnu libc6-dev-riscv64-cross binutils-riscv64-linux-gnu qemu-user-static)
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
