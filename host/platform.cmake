# The platform record: this build's line of host/platforms.txt, read once
# before any folder is configured. Every CMake file reads these and nothing
# else about the system and processor:
#   KORVANE_SYSTEM          the system's folder in host/ (linux, win32)
#   KORVANE_TIER            the folder of its family of systems (unix), or empty
#   KORVANE_PROCESSOR       the processor's folder in host/ (x86_64, x86_32, arm64)
#   KORVANE_POINTER_BYTES   bytes in a pointer
#   KORVANE_ABI             the calling convention (sysv, aapcs64, win64, win32)
#   KORVANE_IMAGE_FORMAT    ELF or PE, and KORVANE_IMAGE_MACHINE, its header's machine number
#   KORVANE_TRIPLE          Debian's name of the target, the prefix of its compilers and binutils
#   KORVANE_CALL_SIZES      the call instructions' sizes in bytes, a list
#   KORVANE_CALLERS         frames or unwinder: how a stop finds its callers
#   KORVANE_EMULATOR_NAME   what runs a cross build's programs here, or empty
# A new system or processor is a folder in host/ and a line in the table.
include(${CMAKE_CURRENT_LIST_DIR}/platform_record.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVANE_PLATFORM_TABLE})
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" platformProcessor)
set(KORVANE_SYSTEM "")
foreach(line IN LISTS KORVANE_PLATFORM_LINES)
  korvane_platform_columns("${line}" platform)
  if(CMAKE_SYSTEM_NAME STREQUAL platform_cmake AND platformProcessor MATCHES "^(${platform_processors})$"
      AND CMAKE_SIZEOF_VOID_P EQUAL platform_pointer)
    set(KORVANE_SYSTEM ${platform_system})
    set(KORVANE_TIER ${platform_tier})
    set(KORVANE_PROCESSOR ${platform_processor})
    set(KORVANE_POINTER_BYTES ${platform_pointer})
    set(KORVANE_ABI ${platform_abi})
    set(KORVANE_IMAGE_FORMAT ${platform_image})
    set(KORVANE_IMAGE_MACHINE ${platform_machine})
    set(KORVANE_TRIPLE ${platform_triple})
    string(REPLACE "," ";" KORVANE_CALL_SIZES "${platform_calls}")
    set(KORVANE_CALLERS ${platform_callers})
    set(KORVANE_EMULATOR_NAME ${platform_emulator})
    break()
  endif()
endforeach()
if(KORVANE_SYSTEM STREQUAL "")
  math(EXPR pointerBits "${CMAKE_SIZEOF_VOID_P} * 8")
  message(FATAL_ERROR "korvane has no host for ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR} "
    "(${pointerBits}-bit); host/platforms.txt lists the builds it has.")
endif()
foreach(variable KORVANE_TIER KORVANE_EMULATOR_NAME)
  if(${variable} STREQUAL "-")
    set(${variable} "")
  endif()
endforeach()
message(STATUS "korvane platform: ${KORVANE_SYSTEM} ${KORVANE_PROCESSOR} (${KORVANE_ABI})")
