# The reverb units' tables and MIDI blocks (BRIC_M7, TC_M5000): pure data and logic on juce_core.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BricM7Tables.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BricM7Sysex.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BricM7Programs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TcM5000Programs.cpp)

add_executable(reverb_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/BricM7TablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/BricM7SysexTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/BricM7ProgramsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TcM5000ProgramsTest.cpp)
target_link_libraries(reverb_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(reverb_tests DISCOVERY_TIMEOUT 60)
