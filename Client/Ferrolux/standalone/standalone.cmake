# The standalone program's shell: application object, main window, plug-in holder and the
# output-device dialog. The creation function (StandaloneEntry.cpp) goes into the standalone
# product only (products.cmake).
set(standalone_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(ferrolux_shared PRIVATE
    ${standalone_dir}/AudioDeviceSettingsPanel.cpp
    ${standalone_dir}/DemoReport.cpp
    ${standalone_dir}/DeviceSelectorComponent.cpp
    ${standalone_dir}/FerroluxPluginHolder.cpp
    ${standalone_dir}/FerroluxWindow.cpp
    ${standalone_dir}/FerroluxApp.cpp)

file(GLOB standalone_test_sources CONFIGURE_DEPENDS ${standalone_dir}/tests/*.cpp)
add_executable(standalone_tests ${standalone_test_sources}
    ${CMAKE_CURRENT_LIST_DIR}/../stream/tests/CountingAllocator.cpp)
target_link_libraries(standalone_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
target_compile_definitions(standalone_tests PRIVATE
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(standalone_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-DemoReport.*")
# The demo report's test moves the real pointer and clicks: another test's window opening over
# its own would take the click, so it has the display to itself.
gtest_discover_tests(standalone_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "DemoReport.*" PROPERTIES RUN_SERIAL TRUE)

# The real program end to end: a private JACK server on the dummy backend, a temporary home,
# the window driven by xdotool and closed by the window manager.
add_test(NAME standalone_end_to_end
    COMMAND ${standalone_dir}/tests/standalone_end_to_end.sh $<TARGET_FILE:Ferrolux_Standalone>)
set_tests_properties(standalone_end_to_end PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
