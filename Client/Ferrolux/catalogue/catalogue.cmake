# The equipment parameter catalogue: the host parameters of every rack unit's controls.
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AudioParameter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioParameter.h
    ${CMAKE_CURRENT_LIST_DIR}/AudioParameterTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AudioParameterTable.h
    ${CMAKE_CURRENT_LIST_DIR}/CatalogueParameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CatalogueParameters.h)

add_executable(catalogue_tests ${CMAKE_CURRENT_LIST_DIR}/tests/CatalogueTest.cpp)
# catalogue_dump (tools/catalogue-dump) gives the tests the same listing the tool prints.
target_link_libraries(catalogue_tests PRIVATE catalogue_dump ferrolux_test_support ferrolux_test_main ferrolux_warnings)
gtest_discover_tests(catalogue_tests DISCOVERY_TIMEOUT 60)
