# The server session: framing, send queue, equipment records, Session and MainProcessor.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SessionTypes.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionOptions.h
    ${CMAKE_CURRENT_LIST_DIR}/SessionOptions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FramedConnection.h
    ${CMAKE_CURRENT_LIST_DIR}/FramedConnection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sender.h
    ${CMAKE_CURRENT_LIST_DIR}/Sender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Equip.h
    ${CMAKE_CURRENT_LIST_DIR}/Equip.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Chain.h
    ${CMAKE_CURRENT_LIST_DIR}/Chain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Session.h
    ${CMAKE_CURRENT_LIST_DIR}/Session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionConnect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SessionDispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainProcessor.h
    ${CMAKE_CURRENT_LIST_DIR}/MainProcessor.cpp)

# The session tests run against the stand-in server and website (tools/standins, defined later).
file(GLOB ferrolux_session_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/Session*.cpp)
if(ferrolux_session_tests)
    add_executable(session_tests ${ferrolux_session_tests})
    target_include_directories(session_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
    target_link_libraries(session_tests PRIVATE ferrolux_shared ferrolux_standins ferrolux_test_main ferrolux_warnings)
    gtest_discover_tests(session_tests DISCOVERY_TIMEOUT 60)
endif()
