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

# Teardown with every thread of a processor busy while all cores are loaded: alone, since it loads
# the whole machine on purpose.
add_executable(teardown_tests ${CMAKE_CURRENT_LIST_DIR}/tests/TeardownUnderLoadTest.cpp)
target_link_libraries(teardown_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(teardown_tests DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)

# The fuzz targets are in fuzz/fuzz.cmake at the top of the tree.
