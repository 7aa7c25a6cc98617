# The report's facts (facts/report_facts.txt) and the platform table
# (host/platforms.txt), turned once at configure time into the headers the
# program includes as "facts/...h" and into report_facts.json, which the
# symbolizer carries and the tests read. Editing either source configures
# again.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(KORVANE_FACTS_SOURCE ${PROJECT_SOURCE_DIR}/facts/report_facts.txt)
set(KORVANE_FACTS_GENERATOR ${PROJECT_SOURCE_DIR}/facts/generate_facts.py)
set(KORVANE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
set(KORVANE_REPORT_FACTS_JSON ${KORVANE_GENERATED_DIR}/report_facts.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${KORVANE_FACTS_SOURCE} ${KORVANE_FACTS_GENERATOR} ${KORVANE_PLATFORM_TABLE}
  ${PROJECT_SOURCE_DIR}/host/platforms.py ${PROJECT_SOURCE_DIR}/facts/exit_statuses.txt)
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${KORVANE_FACTS_GENERATOR} ${KORVANE_FACTS_SOURCE} ${KORVANE_PLATFORM_TABLE}
    ${KORVANE_GENERATED_DIR}
  RESULT_VARIABLE factsResult
  ERROR_VARIABLE factsError)
if(NOT factsResult EQUAL 0)
  message(FATAL_ERROR "the report's facts: ${factsError}")
endif()
