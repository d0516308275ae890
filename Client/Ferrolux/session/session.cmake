# The server session: equipment records, the rack chain, Session with its connect, dispatch,
# stream, file-store and capture parts. The one area that knows every area below it.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SessionOptions.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Equip.h
    ${CMAKE_CURRENT_LIST_DIR}/Equip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Chain.h
    ${CMAKE_CURRENT_LIST_DIR}/Chain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioStreamSend.h
    ${CMAKE_CURRENT_LIST_DIR}/AudioStreamSend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Session.h
    ${CMAKE_CURRENT_LIST_DIR}/Session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionConnect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionDispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionFiles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionStream.cpp)

# The session tests run against the stand-in server and website (tools/standins, defined later).
file(GLOB ferrolux_session_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/Session*.cpp)
add_executable(session_tests ${ferrolux_session_tests})
target_link_libraries(session_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(session_tests DISCOVERY_TIMEOUT 60)

# Fuzz target for the frame reader and the dispatcher. With clang and FERROLUX_FUZZ=ON it is a
# libFuzzer target run for a bounded time; otherwise a replay program with a bounded, seeded loop.
option(FERROLUX_FUZZ "Build session_fuzz as a libFuzzer target (needs clang)" OFF)
add_executable(session_fuzz ${CMAKE_CURRENT_LIST_DIR}/fuzz/SessionFrameFuzz.cpp)
target_link_libraries(session_fuzz PRIVATE ferrolux_shared ferrolux_warnings)
if(FERROLUX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Coverage for the code under test, not only for the harness.
    target_compile_options(ferrolux_shared PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
    target_compile_options(session_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(session_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
    add_test(NAME session_fuzz_bounded COMMAND session_fuzz -max_total_time=120 -rss_limit_mb=4096)
else()
    target_compile_definitions(session_fuzz PRIVATE FERROLUX_FUZZ_REPLAY_MAIN=1)
    add_test(NAME session_fuzz_replay COMMAND session_fuzz --iterations 20000 --seed 20241216)
    set_tests_properties(session_fuzz_replay PROPERTIES TIMEOUT 300)
endif()
