# The Windows host (MinGW-w64): kernel32 only, statically linked.
target_sources(korvane_host PRIVATE
  win32/win32_calls.cpp
  win32/files.cpp
  win32/process.cpp
  win32/faults.cpp
  win32/exception_kinds.cpp
  win32/large_pages.cpp
)
