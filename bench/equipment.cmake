# The EQUIPMENT tab: one full rebuild of the rack row (eight holders with their title strips,
# panels and meter columns) against the stand-in server, with a warm image cache.
add_executable(equipment_bench ${CMAKE_CURRENT_LIST_DIR}/EquipTabBench.cpp)
target_link_libraries(equipment_bench PRIVATE ferrolux_test_support ferrolux_imagelist benchmark::benchmark ferrolux_warnings)
target_compile_definitions(equipment_bench PRIVATE FERROLUX_TEST_IMAGESET_DIR="${CMAKE_BINARY_DIR}/imageset")

# A short run, so the benchmark is built and exercised with the tests; real figures come from a
# Release build run by hand: build-rel/equipment_bench --benchmark_min_time=0.5
add_test(NAME equipment_bench_smoke COMMAND equipment_bench --benchmark_min_time=0.01)

if(TARGET imageset)
    add_dependencies(equipment_bench imageset)
endif()
