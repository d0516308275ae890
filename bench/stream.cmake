# Streaming benchmarks: our channel codecs and rate conversion against the libraries called
# directly on the same data, and the audio thread's share of the streaming paths.
add_executable(stream_bench ${CMAKE_CURRENT_LIST_DIR}/StreamBench.cpp)
target_link_libraries(stream_bench PRIVATE ferrolux_shared benchmark::benchmark ferrolux_warnings)

# A short run, so the benchmark is built and exercised with the tests; real figures come from
# a Release build run by hand (see StreamBench.md).
add_test(NAME stream_bench_smoke COMMAND stream_bench --benchmark_min_time=0.01)
