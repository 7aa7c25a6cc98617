# 64-bit ARM: the fault's registers in the Linux signal context and the
# decoder of the instructions kept from programs. Frame records chain the
# callers as on Linux x86-64.
target_sources(korvane_host PRIVATE
  arm64/registers_${KORVANE_SYSTEM}.cpp
  arm64/fault_instructions.cpp
)
