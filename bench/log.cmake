# The log as the message thread meets it: the cost of one line while the file is written and
# synced, and while the file takes nothing at all (a pipe nobody reads); and what writing and
# syncing the lines costs the thread that does it.
add_executable(log_bench ${CMAKE_CURRENT_LIST_DIR}/LogBench.cpp)
target_link_libraries(log_bench PRIVATE ferrolux_shared benchmark::benchmark ferrolux_warnings)

# A short run, so the benchmark is built and exercised with the tests; real figures come from a
# Release build run by hand: build-rel/log_bench
add_test(NAME log_bench_smoke COMMAND log_bench --benchmark_min_time=0.01)
