# End to end: real Quellis processors stream into a real Ferrolux instance connected to the
# stand-in server. quellis_shared (Client/Quellis) and ferrolux_standins (tools/standins) are
# defined after this fragment runs; linking them by name is resolved when the build is generated.
add_executable(quellis_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/tests/QuellisEndToEndTest.cpp)
target_link_libraries(quellis_e2e_tests PRIVATE quellis_shared ferrolux_test_support ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(quellis_e2e_tests DISCOVERY_TIMEOUT 60)
