# 64-bit RISC-V: the instruction words of the levels above a program's.
target_sources(korvane_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/privileged_instruction_test.cpp)
