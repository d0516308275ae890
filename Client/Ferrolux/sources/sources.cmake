# The track-source server: Quellis instances register here and stream their tracks.
# Its tests run with the file-store tests (filestore/tests/FilesSourceMgrTest.cpp).
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioSourceMgr.h
    ${CMAKE_CURRENT_LIST_DIR}/AudioSourceMgr.cpp)
