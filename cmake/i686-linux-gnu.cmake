# Cross build for 32-bit x86 Linux with Debian's i686-linux-gnu GCC; the
# tests run under QEMU's user-mode emulator, since the kernels this is built
# on may run no 32-bit programs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVANE_CROSS_TRIPLE i686-linux-gnu)
set(KORVANE_QEMU_NAME qemu-i386-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
