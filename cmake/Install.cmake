# What `cmake --install` and the Debian package (debian/) hold: the program,
# its symbolizer, batch runner and Slurm array script beside it, their manual
# pages and, on Linux, the copyright and changelog. `cmake --install` leaves
# the programs unstripped, with the line tables that korvane-symbolize reads;
# the package build strips them and puts those tables in korvane-dbgsym, under
# /usr/lib/debug/.build-id/, where the symbolizer looks for them.
include(GNUInstallDirs)
install(TARGETS korvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The symbolizer, the manual pages and the package are installed where they
# are used, on Linux (the symbolizer reads the Windows builds' korvane.exe too,
# from there): elsewhere the program alone is installed.
if(NOT KORVANE_SYSTEM STREQUAL "linux")
  return()
endif()

# The symbolizer also lies beside the built program, so that both trees work
# the same way. It carries the report's facts (cmake/ReportFacts.cmake), so
# that a copy of it alone still reads this build's reports.
file(READ ${KORVANE_REPORT_FACTS_JSON} KORVANE_REPORT_FACTS)
configure_file(tools/korvane-symbolize.in ${PROJECT_BINARY_DIR}/korvane-symbolize @ONLY)

find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page korvane korvane-symbolize korvane-batch korvane-slurm-array)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/${page}.1.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/${page}.1 > ${PROJECT_BINARY_DIR}/${page}.1.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}.1
    VERBATIM)
endforeach()
add_custom_target(korvane_manual ALL DEPENDS ${PROJECT_BINARY_DIR}/korvane.1.gz
  ${PROJECT_BINARY_DIR}/korvane-symbolize.1.gz ${PROJECT_BINARY_DIR}/korvane-batch.1.gz
  ${PROJECT_BINARY_DIR}/korvane-slurm-array.1.gz)

# The batch runner for many inputs, and the Slurm job-array script that runs
# it a chunk per task, lie beside them too.
install(TARGETS korvane-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
configure_file(batch/korvane-slurm-array ${PROJECT_BINARY_DIR}/korvane-slurm-array COPYONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/korvane-symbolize ${PROJECT_BINARY_DIR}/korvane-slurm-array
  DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/korvane.1.gz ${PROJECT_BINARY_DIR}/korvane-symbolize.1.gz
  ${PROJECT_BINARY_DIR}/korvane-batch.1.gz ${PROJECT_BINARY_DIR}/korvane-slurm-array.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The files Debian requires of every package: the copyright, and the
# changelog compressed the way dpkg tools do (-n: no name or time inside, so
# the same changelog gives the same bytes).
set(debianDir ${PROJECT_SOURCE_DIR}/debian)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${debianDir}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${debianDir}/changelog
  VERBATIM)
add_custom_target(korvane_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${debianDir}/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
