# The two reverb panels (BRIC_M7, TC_M5000), their knobs, and their tests.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ReverbParameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BricParam.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BricSliderContinuous.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BRIC_M7.cpp
    ${CMAKE_CURRENT_LIST_DIR}/M5000SliderContinuous.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TC_M5000.cpp)

add_executable(reverb_panel_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/BricM7PanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TcM5000PanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ReverbPanelStateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../../framework/tests/TestFixtures.cpp)
target_link_libraries(reverb_panel_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
target_compile_definitions(reverb_panel_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
add_dependencies(reverb_panel_tests imageset)
gtest_discover_tests(reverb_panel_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
