# What both kinds of x86 share: the legacy prefixes, the instructions whose
# faults are treated apart, and on Windows the stack segment as the code's mode.
target_sources(korvane_host PRIVATE
  x86/instruction_prefixes.cpp
  x86/fault_instructions.cpp
)
# A Unix-like system reports a divide error and a privileged instruction by
# their kind of fault alone: the decoders tell them apart.
if(KORVANE_TIER STREQUAL "unix")
  target_sources(korvane_host PRIVATE x86/divide_error.cpp x86/privileged_instruction.cpp)
endif()
if(KORVANE_SYSTEM STREQUAL "win32")
  target_sources(korvane_host PRIVATE x86/code_mode_win32.cpp)
endif()
