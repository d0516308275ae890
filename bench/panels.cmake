# Panel benchmarks: building, laying out and destroying unit panels with a warm image cache.
file(GLOB panel_bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/PanelBench*.cpp)
add_executable(panel_bench ${panel_bench_sources})
target_link_libraries(panel_bench PRIVATE ferrolux_test_support ferrolux_imagelist benchmark::benchmark ferrolux_warnings)
target_compile_definitions(panel_bench PRIVATE FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset")

# A short run, so the benchmark is built and exercised with the tests; real figures come from
# a Release build run by hand.
add_test(NAME panel_bench_smoke COMMAND panel_bench --benchmark_min_time=0.01)
set_tests_properties(panel_bench_smoke PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
