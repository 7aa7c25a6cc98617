# The POSIX host's system calls (Linux): every one through syscalls.h.
target_sources(korvane_host PRIVATE
  posix/syscalls.cpp
  posix/errors.cpp
  posix/files.cpp
  posix/process.cpp
  posix/faults.cpp
  posix/memory_layout.cpp
  posix/large_pages.cpp
)
