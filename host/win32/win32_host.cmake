# The Windows host (MinGW-w64): kernel32 only, statically linked.
add_library(korvane_host STATIC
  win32/win32_calls.cpp
  win32/files.cpp
  win32/process.cpp
  win32/faults.cpp
  win32/exception_kinds.cpp
  win32/large_pages.cpp
)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  target_sources(korvane_host PRIVATE win32/callers_x64.cpp)
endif()
target_include_directories(korvane_host PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/win32)
