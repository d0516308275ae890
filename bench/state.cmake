# The plug-in state: the processor's whole state written and restored, beside writing it
# through JUCE's element tree as it used to be.
add_executable(state_bench ${CMAKE_CURRENT_LIST_DIR}/StateBench.cpp)
target_link_libraries(state_bench PRIVATE ferrolux_test_support benchmark::benchmark ferrolux_warnings)

# A short run, so the benchmark is built and exercised with the tests; real figures come from a
# Release build run by hand: build-rel/state_bench
add_test(NAME state_bench_smoke COMMAND state_bench --benchmark_min_time=0.01)
