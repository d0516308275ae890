# The stand-in audio server (included by this folder's CMakeLists.txt).
target_sources(ferrolux_standins PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StandinServer.h
    ${CMAKE_CURRENT_LIST_DIR}/StandinServer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StandinFilePlayer.h
    ${CMAKE_CURRENT_LIST_DIR}/StandinFilePlayer.cpp)

add_executable(standin-server ${CMAKE_CURRENT_LIST_DIR}/StandinServerMain.cpp)
target_link_libraries(standin-server PRIVATE ferrolux_standins ferrolux_warnings)
