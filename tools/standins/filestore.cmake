# The stand-in server's file store (included by this folder's CMakeLists.txt).
target_sources(ferrolux_standins PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/StandinFileStore.h
    ${CMAKE_CURRENT_LIST_DIR}/StandinFileStore.cpp)
