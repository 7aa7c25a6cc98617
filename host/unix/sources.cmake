# The Unix-like systems' calls: every file, descriptor and memory call
# through syscalls.h; faults as signals.
target_sources(korvane_host PRIVATE
  unix/syscalls.cpp
  unix/errors.cpp
  unix/files.cpp
  unix/descriptor_kinds.cpp
  unix/process.cpp
  unix/faults.cpp
)
