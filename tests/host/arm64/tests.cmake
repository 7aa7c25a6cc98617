# 64-bit ARM: the instruction words kept from programs.
target_sources(korvane_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/privileged_instruction_test.cpp)
