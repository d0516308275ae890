# The SOURCE tab's server file tree: a full rebuild over a large store, with the openness state
# captured, stored in the user settings and restored, as every structural change costs.
add_executable(files_bench ${CMAKE_CURRENT_LIST_DIR}/FileTreeBench.cpp)
target_link_libraries(files_bench PRIVATE ferrolux_shared benchmark::benchmark ferrolux_warnings)

# A short run, so the benchmark is built and exercised with the tests; real figures come from a
# Release build run by hand: build-rel/files_bench --benchmark_min_time=0.5
add_test(NAME files_bench_smoke COMMAND files_bench --benchmark_min_time=0.01)
