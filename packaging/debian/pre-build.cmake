# Run by cpack on the staged files, before the DEB generator splits the
# debug information out: drops the .comment section (the compiler's name and
# version) from the programs, as Debian's own stripping does.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/korvane" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/bin/korvane"
  "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/korvane-batch" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/bin/korvane-batch")
foreach(program IN LISTS programs)
  execute_process(COMMAND objcopy --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
