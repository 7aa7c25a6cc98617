# What Linux adds to the Unix-like tier: where the image and the stack lie,
# the large-page advice, and what a fault signal's code says beyond POSIX.
target_sources(korvane_host PRIVATE
  linux/memory_layout.cpp
  linux/large_pages.cpp
  linux/signal_origin.cpp
)
