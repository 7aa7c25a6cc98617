# The platform record: this build's line of host/platforms.txt, read once
# before any folder is configured. Every CMake file reads these and nothing
# else about the system and processor:
#   KORVANE_SYSTEM          the system's folder in host/ (linux, win32)
#   KORVANE_TIER            the folder of its family of systems (unix), or empty
#   KORVANE_PROCESSOR       the processor's folder in host/ (x86_64, x86_32, arm64)
#   KORVANE_POINTER_BYTES   bytes in a pointer
#   KORVANE_ABI             the calling convention (sysv, aapcs64, win64, win32)
#   KORVANE_IMAGE_FORMAT    ELF or PE, and KORVANE_IMAGE_MACHINE, its header's machine number
#   KORVANE_BINUTILS_PREFIX the prefix of the binutils that read the program
#   KORVANE_CALL_SIZES      the call instructions' sizes in bytes, a list
#   KORVANE_CALLERS         frames or unwinder: how a stop finds its callers
# A new system or processor is a folder in host/ and a line in the table.
set(KORVANE_PLATFORM_TABLE ${CMAKE_CURRENT_LIST_DIR}/platforms.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORVANE_PLATFORM_TABLE})
file(STRINGS ${KORVANE_PLATFORM_TABLE} platformLines REGEX "^[^#]")
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" platformProcessor)
set(KORVANE_SYSTEM "")
foreach(line IN LISTS platformLines)
  string(REGEX REPLACE "[ \t]+" ";" columns "${line}")
  list(LENGTH columns columnCount)
  if(NOT columnCount EQUAL 12)
    message(FATAL_ERROR "host/platforms.txt: a line of ${columnCount} columns, not 12: ${line}")
  endif()
  list(GET columns 3 cmakeSystem)
  list(GET columns 4 cmakeProcessors)
  list(GET columns 5 pointerBytes)
  if(CMAKE_SYSTEM_NAME STREQUAL cmakeSystem AND platformProcessor MATCHES "^(${cmakeProcessors})$"
      AND CMAKE_SIZEOF_VOID_P EQUAL pointerBytes)
    list(GET columns 0 KORVANE_SYSTEM)
    list(GET columns 1 KORVANE_TIER)
    list(GET columns 2 KORVANE_PROCESSOR)
    set(KORVANE_POINTER_BYTES ${pointerBytes})
    list(GET columns 6 KORVANE_ABI)
    list(GET columns 7 KORVANE_IMAGE_FORMAT)
    list(GET columns 8 KORVANE_IMAGE_MACHINE)
    list(GET columns 9 KORVANE_BINUTILS_PREFIX)
    list(GET columns 10 callSizes)
    string(REPLACE "," ";" KORVANE_CALL_SIZES "${callSizes}")
    list(GET columns 11 KORVANE_CALLERS)
    break()
  endif()
endforeach()
if(KORVANE_SYSTEM STREQUAL "")
  math(EXPR pointerBits "${CMAKE_SIZEOF_VOID_P} * 8")
  message(FATAL_ERROR "korvane has no host for ${CMAKE_SYSTEM_NAME} on ${CMAKE_SYSTEM_PROCESSOR} "
    "(${pointerBits}-bit); host/platforms.txt lists the builds it has.")
endif()
if(KORVANE_TIER STREQUAL "-")
  set(KORVANE_TIER "")
endif()
message(STATUS "korvane platform: ${KORVANE_SYSTEM} ${KORVANE_PROCESSOR} (${KORVANE_ABI})")
