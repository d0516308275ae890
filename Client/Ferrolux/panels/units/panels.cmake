# Equipment panels: one class per model, each a table of rows on the panel engine
# (panels/framework/PanelWidgets) plus the behaviour its front adds.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PanelClasses.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UA_1176.cpp)

# The panels' tests: every panel on the real catalogue, and each panel's own behaviour.
file(GLOB panel_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/Panel*Test.cpp)
add_executable(panel_tests ${panel_test_sources}
    ${CMAKE_CURRENT_LIST_DIR}/tests/PanelTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../framework/tests/TestFixtures.cpp)
target_link_libraries(panel_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
target_compile_definitions(panel_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
gtest_discover_tests(panel_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
