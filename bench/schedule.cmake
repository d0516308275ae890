# The SCHEDULE tab's grid with 5,000 reservations inside its eight hours: a full repaint, a
# repaint of one column's strip, and the rebuild of the blocks from the unit records.
add_executable(schedule_bench ${CMAKE_CURRENT_LIST_DIR}/ScheduleBench.cpp)
target_link_libraries(schedule_bench PRIVATE ferrolux_test_support benchmark::benchmark ferrolux_warnings)

# A short run, so the benchmark is built and exercised with the tests; real figures come from a
# Release build run by hand: build-rel/schedule_bench --benchmark_min_time=0.5
add_test(NAME schedule_bench_smoke COMMAND schedule_bench --benchmark_min_time=0.01)
