# What both kinds of x86 share: the legacy prefixes, the instructions whose
# faults are treated apart, and on Windows the stack segment as the code's mode.
target_sources(korvane_host PRIVATE
  x86/instruction_prefixes.cpp
  x86/fault_instructions.cpp
)
if(KORVANE_SYSTEM STREQUAL "win32")
  target_sources(korvane_host PRIVATE x86/code_mode_win32.cpp)
endif()
