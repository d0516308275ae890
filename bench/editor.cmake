# Opening the main editor on a connected session (stand-in website and server, a two-unit
# rack): construction, layout, one paint and destruction, with warm caches.
add_executable(editor_bench ${CMAKE_CURRENT_LIST_DIR}/EditorBench.cpp)
target_link_libraries(editor_bench PRIVATE ferrolux_test_support ferrolux_imagelist benchmark::benchmark ferrolux_warnings)
target_compile_definitions(editor_bench PRIVATE FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset")

# A short run, so the benchmark is built and exercised with the tests; real figures come from
# a Release build run by hand: build-rel/editor_bench --benchmark_min_time=0.5
add_test(NAME editor_bench_smoke COMMAND editor_bench --benchmark_min_time=0.01)
set_tests_properties(editor_bench_smoke PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")
