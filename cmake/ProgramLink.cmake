# How the Linux program and its test probe are linked: the one place for it.
# A static position-independent executable needs no dynamic loader, which
# was most of a small run's instructions and system calls; it still loads at
# a random address, and stop reports give offsets from its load bias
# (host/linux/memory_layout.cpp). Sanitizer and fuzz builds link the usual
# way: their run-time libraries need the loader. The objects are
# position-independent as the toolchain builds them by default; the check
# below fails, and the usual link stays, where a static PIE cannot be made.
include(CheckLinkerFlag)

option(KORVANE_STATIC_PIE "Link the Linux program as a static position-independent executable" ON)

set(KORVANE_PROGRAM_LINK "")
if(KORVANE_SYSTEM STREQUAL "linux" AND KORVANE_STATIC_PIE AND NOT KORVANE_SANITIZE AND NOT KORVANE_FUZZ)
  check_linker_flag(CXX -static-pie KORVANE_HAS_STATIC_PIE)
  if(KORVANE_HAS_STATIC_PIE)
    set(KORVANE_PROGRAM_LINK -static-pie)
    # Relative relocations packed as bitmaps: the start-up applies them
    # itself, and fewer entries to read is a tenth fewer start-up instructions.
    check_linker_flag(CXX "-static-pie;-Wl,-z,pack-relative-relocs" KORVANE_HAS_PACKED_RELOCS)
    if(KORVANE_HAS_PACKED_RELOCS)
      list(APPEND KORVANE_PROGRAM_LINK -Wl,-z,pack-relative-relocs)
    endif()
    # Sections laid out by falling alignment: the page-aligned buffers come
    # first, and the small records, which every run touches, lie together on
    # a few pages beside the C library's, instead of one page each between
    # the buffers.
    check_linker_flag(CXX "-static-pie;-Wl,--sort-section=alignment" KORVANE_HAS_SORT_SECTION)
    if(KORVANE_HAS_SORT_SECTION)
      list(APPEND KORVANE_PROGRAM_LINK -Wl,--sort-section=alignment)
    endif()
  endif()
endif()

# Links target the way the program is linked. A static program takes in
# what the system's host folder gives for its start (host/linux/sources.cmake:
# its own heap for the C library's start-up).
function(korvane_program_link target)
  if(KORVANE_PROGRAM_LINK)
    target_link_options(${target} PRIVATE ${KORVANE_PROGRAM_LINK})
    get_property(startSources GLOBAL PROPERTY KORVANE_STATIC_START_SOURCES)
    target_sources(${target} PRIVATE ${startSources})
  endif()
endfunction()
