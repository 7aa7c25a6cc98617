#!/usr/bin/env bash
# Runs the Wine end-to-end suite against the 32-bit Windows build inside an
# emulated x86-64 machine (qemu-system-x86_64) with a Debian 12 kernel and a
# Wine that runs 32-bit code, for hosts whose kernel cannot run 32-bit code.
# Needs root (debootstrap, chroot), the Debian mirror, about 3 GB under
# build/qemu, and the release and windows-x86 builds (bash scripts/test.sh).
# The machine is made once and kept; each run copies the current builds in.
# The Wine prefix has a disk of its own, kept too: its first preparation takes
# many minutes without KVM, so it is made once and its programs have all ended
# before the suite starts. KORVANE_QEMU_FILTER runs a subset (a gtest filter).
# Prints the suite's output and ends with its status.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
work=$source_dir/build/qemu
rootfs=$work/rootfs
image=$work/disk.img
prefix_image=$work/prefix.img
mirror=$(bash scripts/debian-mirror.sh)
suite=build/release/tests/wine/korvane_wine_e2e_tests

for needed in "$suite" build/release/korvane build/windows-x86/korvane.exe build/windows-x86/tests/runtime/korvane_probe.exe; do
  [[ -e $needed ]] || { echo "missing $needed: build the release and windows-x86 presets first" >&2; exit 2; }
done

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  qemu-system-x86 debootstrap e2fsprogs >/dev/null

# The machine: Debian 12 with its kernel, 32-bit Wine and the MinGW addr2line.
if [[ ! -f $work/.rootfs-ready ]]; then
  rm -rf "$rootfs"
  mkdir -p "$rootfs"
  debootstrap --arch=amd64 --variant=minbase --include=linux-image-amd64,initramfs-tools,kmod,udev \
    bookworm "$rootfs" "$mirror"
  chroot "$rootfs" dpkg --add-architecture i386
  chroot "$rootfs" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive chroot "$rootfs" apt-get install -y -qq --no-install-recommends \
    wine wine32 wine64 binutils-mingw-w64-x86-64 libstdc++6
  printf 'virtio_blk\nvirtio_pci\next4\n' >>"$rootfs/etc/initramfs-tools/modules"
  chroot "$rootfs" update-initramfs -u
  touch "$work/.rootfs-ready"
fi

# The builds at the paths compiled into the suite, and the machine's init.
mkdir -p "$rootfs$source_dir/build/release/tests/wine" "$rootfs$source_dir/build/windows-x86/tests/runtime"
cp "$suite" "$rootfs$source_dir/$suite"
cp build/release/korvane "$rootfs$source_dir/build/release/korvane"
cp build/windows-x86/korvane.exe "$rootfs$source_dir/build/windows-x86/"
cp build/windows-x86/tests/runtime/korvane_probe.exe "$rootfs$source_dir/build/windows-x86/tests/runtime/"
cat >"$rootfs/korvane-run" <<INIT
#!/bin/sh
mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sys /sys
mountpoint -q /dev || mount -t devtmpfs dev /dev
mkdir -p /dev/pts && mount -t devpts devpts /dev/pts
mount -t tmpfs tmp /tmp
mkdir -p /dev/shm && mount -t tmpfs shm /dev/shm
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root KORVANE_WINDOWS_BUILD=$source_dir/build/windows-x86
export WINEPREFIX=$source_dir/build/wine-prefix WINEDLLOVERRIDES="winedbg.exe=d;mscoree,mshtml="
mkdir -p \$WINEPREFIX && mount /dev/vdb \$WINEPREFIX
if [ ! -f \$WINEPREFIX/system.reg ]; then
  started=\$(date +%s)
  WINEDEBUG=fixme-all wineboot -i
  echo "korvane-qemu-wineboot \$? after \$((\$(date +%s) - started)) s"
fi
# The prefix's programs end before the suite: it starts Wine anew.
wineserver -w
echo "korvane-qemu-prefix-ready"
export WINEDEBUG=-all KORVANE_WINE_START_SECONDS=${KORVANE_WINE_START_SECONDS:-900}
started=\$(date +%s)
$source_dir/$suite --gtest_filter='${KORVANE_QEMU_FILTER:-*}'
echo "korvane-qemu-status \$? after \$((\$(date +%s) - started)) s"
wineserver -w
umount \$WINEPREFIX
sync
echo o >/proc/sysrq-trigger
sleep 60
INIT
chmod +x "$rootfs/korvane-run"

rm -f "$image"
mkfs.ext4 -q -F -L korvane -d "$rootfs" "$image" 6G
[[ -f $prefix_image ]] || mkfs.ext4 -q -F -L korvane-prefix "$prefix_image" 2G
kernel=$(ls "$rootfs"/boot/vmlinuz-* | sort -V | tail -1)
initrd=$(ls "$rootfs"/boot/initrd.img-* | sort -V | tail -1)
accel=tcg
[[ -w /dev/kvm ]] && accel=kvm
# Wine under full emulation is slow: the whole run is bounded all the same.
# At low priority: the machine takes every core it is given.
timeout "${KORVANE_QEMU_TIMEOUT:-3600}" nice qemu-system-x86_64 -machine q35,accel=$accel -cpu ${KORVANE_QEMU_CPU:-Nehalem} \
  -smp "${KORVANE_QEMU_SMP:-2}" -m 2048 -nographic -no-reboot \
  -kernel "$kernel" -initrd "$initrd" \
  -append "root=/dev/vda rw console=ttyS0 init=/korvane-run quiet panic=-1" \
  -drive file="$image",format=raw,if=virtio -drive file="$prefix_image",format=raw,if=virtio </dev/null |
  tee "$work/last-run.log" || true
status=$(sed -n 's/.*korvane-qemu-status \([0-9]*\).*/\1/p' "$work/last-run.log" | tail -1)
exit "${status:-1}"
