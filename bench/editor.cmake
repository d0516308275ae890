# Opening the main editor on a connected session (stand-in website and server, a two-unit
# rack): construction, layout, one paint and destruction, with warm caches.
add_executable(editor_bench ${CMAKE_CURRENT_LIST_DIR}/EditorBench.cpp)
target_link_libraries(editor_bench PRIVATE ferrolux_test_support ferrolux_imagelist benchmark::benchmark ferrolux_warnings)
target_compile_definitions(editor_bench PRIVATE FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset")

# A short run, so the benchmark is built and exercised with the tests; real figures come from
# a Release build run by hand: build-rel/editor_bench --benchmark_min_time=0.5
add_test(NAME editor_bench_smoke COMMAND editor_bench --benchmark_min_time=0.01)
set_tests_properties(editor_bench_smoke PROPERTIES ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset")

# The message thread's share of a core by phase (editor closed, open and idle, open with every
# meter moving) on a full rack against the stand-ins. The smoke run keeps each phase short.
add_executable(editor_idle_bench ${CMAKE_CURRENT_LIST_DIR}/EditorIdleBench.cpp)
target_link_libraries(editor_idle_bench PRIVATE ferrolux_test_support ferrolux_imagelist benchmark::benchmark ferrolux_warnings)
target_compile_definitions(editor_idle_bench PRIVATE FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset")
add_test(NAME editor_idle_bench_smoke COMMAND editor_idle_bench)
set_tests_properties(editor_idle_bench_smoke PROPERTIES
    ENVIRONMENT "FERROLUX_COMMON_DATA_DIR=${CMAKE_BINARY_DIR}/imageset;FERROLUX_PHASE_SECONDS=0.3")
