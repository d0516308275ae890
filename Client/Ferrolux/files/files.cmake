# The SOURCE tab: channel sources and strips, the server file tree, transfers, captures and the
# local file browser (the BOUNCE tab reuses drawPeaks and LocalFileBrowserComp).
set(files_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(ferrolux_shared PRIVATE
    ${files_dir}/ArmCircleButton.cpp
    ${files_dir}/CaptureStatus.cpp
    ${files_dir}/ChannelComp.cpp
    ${files_dir}/ChannelSetup.cpp
    ${files_dir}/DrawPeaks.cpp
    ${files_dir}/FileDetails.cpp
    ${files_dir}/FilesTabComp.cpp
    ${files_dir}/FileTreeComp.cpp
    ${files_dir}/FileTreeItem.cpp
    ${files_dir}/FileTreeRules.cpp
    ${files_dir}/LocalFileBrowserComp.cpp
    ${files_dir}/PlayheadComp.cpp
    ${files_dir}/SourceComp.cpp
    ${files_dir}/SourceCompChannels.cpp
    ${files_dir}/SourceCompTransfers.cpp
    ${files_dir}/SourceListComp.cpp
    ${files_dir}/StripGeometry.cpp
    ${files_dir}/Timeline.cpp)

file(GLOB files_tab_test_sources CONFIGURE_DEPENDS ${files_dir}/tests/*.cpp)
add_executable(files_tab_tests ${files_tab_test_sources})
target_link_libraries(files_tab_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
target_compile_definitions(files_tab_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(files_tab_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
