# Both kinds of x86: the privileged instructions in 64-bit and 32-bit code.
target_sources(korvane_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/privileged_instruction_test.cpp)
