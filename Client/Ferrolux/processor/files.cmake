# The server file store on the client: tree model, transfers (WavPack), the ".peaks" side file,
# captures and the local track-source server.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PeaksFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileTransfers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CFSMgr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioSourceMgr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioStreamSend.cpp)

file(GLOB files_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/Files*.cpp)
add_executable(files_tests ${files_test_sources})
target_link_libraries(files_tests PRIVATE ferrolux_standins ferrolux_shared ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(files_tests DISCOVERY_TIMEOUT 60)

# Session's side of the file store (its link, bounce requests, the job state).
target_sources(ferrolux_shared PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SessionFiles.cpp)
