# What Linux adds to the Unix-like tier: where the image and the stack lie,
# the large-page advice, and what a fault signal's code says beyond POSIX.
target_sources(korvane_host PRIVATE
  linux/memory_layout.cpp
  linux/large_pages.cpp
  linux/signal_origin.cpp
)
# A static program brings its own heap for the C library's start-up: each
# program linked static takes it in (korvane_program_link).
set_property(GLOBAL PROPERTY KORVANE_STATIC_START_SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_heap.cpp)
