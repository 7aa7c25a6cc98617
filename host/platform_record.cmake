# Reads host/platforms.txt for the build and for the cross toolchain
# (cmake/cross.cmake): KORVANE_PLATFORM_COLUMNS, the column names of its
# first line, and KORVANE_PLATFORM_LINES, the builds' lines.
# korvane_platform_find(PREFIX COLUMN VALUE ...) sets PREFIX_<column> for
# every column of the first line whose named columns hold those values, and
# PREFIX_FOUND.
set(KORVANE_PLATFORM_TABLE ${CMAKE_CURRENT_LIST_DIR}/platforms.txt)
file(STRINGS ${KORVANE_PLATFORM_TABLE} KORVANE_PLATFORM_LINES REGEX "^[^#]")
list(POP_FRONT KORVANE_PLATFORM_LINES platformHeader)
string(REGEX REPLACE "[ \t]+" ";" KORVANE_PLATFORM_COLUMNS "${platformHeader}")

# Sets PREFIX_<column> for each column of the line.
function(korvane_platform_columns line prefix)
  string(REGEX REPLACE "[ \t]+" ";" values "${line}")
  list(LENGTH values valueCount)
  list(LENGTH KORVANE_PLATFORM_COLUMNS columnCount)
  if(NOT valueCount EQUAL columnCount)
    message(FATAL_ERROR "host/platforms.txt: a line of ${valueCount} columns, not ${columnCount}: ${line}")
  endif()
  foreach(name IN LISTS KORVANE_PLATFORM_COLUMNS)
    list(POP_FRONT values value)
    set(${prefix}_${name} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()

function(korvane_platform_find prefix)
  set(${prefix}_FOUND FALSE PARENT_SCOPE)
  foreach(line IN LISTS KORVANE_PLATFORM_LINES)
    korvane_platform_columns("${line}" candidate)
    set(matches TRUE)
    set(pairs ${ARGN})
    while(pairs)
      list(POP_FRONT pairs name value)
      if(NOT DEFINED candidate_${name})
        message(FATAL_ERROR "host/platforms.txt has no column ${name}")
      endif()
      if(NOT candidate_${name} STREQUAL value)
        set(matches FALSE)
      endif()
    endwhile()
    if(matches)
      foreach(name IN LISTS KORVANE_PLATFORM_COLUMNS)
        set(${prefix}_${name} "${candidate_${name}}" PARENT_SCOPE)
      endforeach()
      set(${prefix}_FOUND TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()
