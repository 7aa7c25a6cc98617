# Flags of the installed program that change no report: the hardening Debian
# builds with, and source paths recorded relative to the source tree.

# Debian's hardening: bind-now with read-only relocations, and fortified
# libc calls in the optimised builds (fortify needs optimisation). Not with
# the sanitizers, whose interceptors replace those calls.
if(KORVANE_SYSTEM STREQUAL "linux" AND NOT KORVANE_SANITIZE AND NOT KORVANE_FUZZ)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

# A 32-bit Linux program opens, sizes and writes files past 2 GiB as the
# 64-bit ones do: file offsets of 64 bits everywhere, tests included.
if(KORVANE_SYSTEM STREQUAL "linux" AND KORVANE_POINTER_BYTES EQUAL 4)
  add_compile_definitions(_FILE_OFFSET_BITS=64)
endif()

# The line tables name solver/run_solver.cpp, not this machine's directory:
# source files lose the source directory, and the compilation directory (the
# target's folder in the build tree) becomes empty, so that addr2line, which
# joins a relative file name to the compilation directory, prints the file
# name alone. The build folder's map comes last, so that it wins when the
# build tree lies inside the source tree.
# GCC then leaves the line table's first directory empty, and the GNU
# assembler writes its own working directory there instead: it gets the
# build folder's map too, to ".", which addr2line leaves out.
if(NOT KORVANE_SYSTEM STREQUAL "win32")
  add_compile_options(
    -fdebug-prefix-map=${PROJECT_SOURCE_DIR}/=
    -fdebug-prefix-map=$<TARGET_PROPERTY:BINARY_DIR>=
    "$<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wa,--debug-prefix-map=$<TARGET_PROPERTY:BINARY_DIR>=.>"
    "$<$<COMPILE_LANG_AND_ID:C,GNU>:-Wa,--debug-prefix-map=$<TARGET_PROPERTY:BINARY_DIR>=.>")
endif()

# The program's own code neither throws nor asks a type at run time: built
# without exceptions and run-time type information, it leaves the C++
# library's exception support out of the static image, and with it the
# emergency pool that support sets aside at start-up. Where the walk of
# callers is the system's unwinder, the compiler's defaults stay, since the
# walk reads the unwind records they come with.
# Each variable gets a section of its own, so that the link can set the
# large buffers apart from the small records (cmake/ProgramLink.cmake).
function(korvane_program_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -fdata-sections)
    if(KORVANE_CALLERS STREQUAL "frames")
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
    endif()
  endforeach()
endfunction()
