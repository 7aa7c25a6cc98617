# Run by cpack once the packages are built: the debug package as CMake 3.25
# writes it lists absolute build paths in its md5sums and lacks the doc
# directory; rebuild it the way Debian's dbgsym packages are: the debug files
# 0644, /usr/share/doc/korvane-dbgsym a link to korvane's (it depends on that
# very version), md5sums relative to the root.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "-dbgsym_.*\\.ddeb$")
    execute_process(COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/repack-dbgsym.sh" "${package}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
