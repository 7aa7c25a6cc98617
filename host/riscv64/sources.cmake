# 64-bit RISC-V: the fault's registers in the Linux signal context and the
# decoder of the instructions kept from programs. Frame records chain the
# callers, their pair below the frame pointer.
target_sources(korvane_host PRIVATE
  riscv64/registers_${KORVANE_SYSTEM}.cpp
  riscv64/fault_instructions.cpp
)
