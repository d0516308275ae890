# The main editor and its tabs: CONNECTION, PREFERENCES and the account dialog so far.
set(editor_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(ferrolux_shared PRIVATE
    ${editor_dir}/ConnectionTab.cpp
    ${editor_dir}/CreateAccountDialog.cpp
    ${editor_dir}/Settings.cpp)

# Every test of the editor's folder joins one executable.
file(GLOB editor_test_sources CONFIGURE_DEPENDS ${editor_dir}/tests/*.cpp)
add_executable(editor_tests ${editor_test_sources})
target_link_libraries(editor_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
target_compile_definitions(editor_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(editor_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
