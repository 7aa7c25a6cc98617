# What every cross build for Windows shares (cmake/cross.cmake sets
# KORVANE_CROSS_TRIPLE, the MinGW-w64 prefix, and Wine as the emulator).
# The compilers with the posix thread model, whose standard library has the
# std::mutex that GoogleTest needs; linked statically, nothing needs a DLL.
find_program(CMAKE_C_COMPILER NAMES ${KORVANE_CROSS_TRIPLE}-gcc-posix ${KORVANE_CROSS_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${KORVANE_CROSS_TRIPLE}-g++-posix ${KORVANE_CROSS_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${KORVANE_CROSS_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: korvane.exe needs no MinGW DLL. A fixed base below 4 GiB, and no
# base relocation table: without one the loader cannot place the image
# anywhere else (a policy that forces relocation leaves it at its base, or
# refuses to start it), so the report's 8 digits are always the image's own
# addresses. HostImageLoadBias stays as the check that it was not moved.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-static -Wl,--image-base=0x400000 -Wl,--disable-dynamicbase -Wl,--disable-reloc-section")
