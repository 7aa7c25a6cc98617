# x86-64: the divide error's operand, and the instructions x86 shares.
include(${CMAKE_CURRENT_LIST_DIR}/../x86/tests.cmake)
target_sources(korvane_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/divide_error_test.cpp)
