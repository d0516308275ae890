# The server file store on the client: tree model, transfers (WavPack) and the ".peaks" side file.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PeaksFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileTransfers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CFSMgr.cpp)

# The tests also cover the track-source server, captures and the session's file-store side
# against the stand-in server.
file(GLOB files_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/Files*.cpp)
add_executable(files_tests ${files_test_sources})
target_link_libraries(files_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(files_tests DISCOVERY_TIMEOUT 60)
