# The plug-in's processor: buses, the parameter tree, the Session and the plug-in state.
# The creation function (PluginEntry.cpp) goes into the product targets only (products.cmake).
target_sources(ferrolux_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MainProcessor.h
    ${CMAKE_CURRENT_LIST_DIR}/MainProcessor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StateText.h
    ${CMAKE_CURRENT_LIST_DIR}/StateText.cpp)

# The processor against the stand-in website and server: outside input that reaches it whole.
add_executable(plugin_tests ${CMAKE_CURRENT_LIST_DIR}/tests/PluginDeepInputTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/tests/PluginLifecycleTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/tests/PluginStateNumbersTest.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/tests/StateTextTest.cpp)
target_link_libraries(plugin_tests PRIVATE ferrolux_test_support ferrolux_test_main ferrolux_warnings)
target_compile_definitions(plugin_tests PRIVATE FERROLUX_STATE_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/state")
gtest_discover_tests(plugin_tests DISCOVERY_TIMEOUT 60)
