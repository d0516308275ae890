# Equipment panels, second half of the first run.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ALT_1567A.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ALT_RS124.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CHAND_LTD2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CH_KOMP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DA_COMP2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DA_FET3.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DBX_165A.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HD_BG2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_1057.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_1058.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_1064.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NEVE_2057.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PYE_LIM.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SM_C2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SPL_VIT.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSL_FUSION.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SSL_GCOMP.cpp
    ${CMAKE_CURRENT_LIST_DIR}/STR_1660.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TT_CL1B.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UA_LA2A.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WA_EQPWA.cpp)

add_executable(panel_b_tests
    ${CMAKE_CURRENT_LIST_DIR}/tests/UnitPanelSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LinkPairsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PanelMetersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PanelPicturesTest.cpp)
target_link_libraries(panel_b_tests PRIVATE ferrolux_test_support ferrolux_imagelist ferrolux_test_main ferrolux_warnings)
target_compile_definitions(panel_b_tests PRIVATE
    FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset"
    FERROLUX_TEST_ARTEFACT_DIR="${CMAKE_BINARY_DIR}/test-artefacts")
add_dependencies(panel_b_tests imageset)
gtest_discover_tests(panel_b_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
