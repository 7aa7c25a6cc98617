# 32-bit x86: the instructions x86 shares.
include(${CMAKE_CURRENT_LIST_DIR}/../x86/tests.cmake)
