# Cross build for 64-bit RISC-V Linux with Debian's riscv64-linux-gnu GCC;
# the tests run under QEMU's user-mode emulator.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(KORVANE_CROSS_TRIPLE riscv64-linux-gnu)
set(KORVANE_QEMU_NAME qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
