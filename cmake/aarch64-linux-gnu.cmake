# Cross build for 64-bit ARM Linux with Debian's aarch64-linux-gnu GCC; the
# tests run under QEMU's user-mode emulator.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KORVANE_CROSS_TRIPLE aarch64-linux-gnu)
set(KORVANE_QEMU_NAME qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
