# Building the whole parameter catalogue into a fresh processor, as every plug-in
# instance and every host scan does.
add_executable(catalogue_bench ${CMAKE_CURRENT_LIST_DIR}/CatalogueBench.cpp)
target_link_libraries(catalogue_bench PRIVATE catalogue_dump ferrolux_shared benchmark::benchmark ferrolux_warnings)
add_test(NAME catalogue_bench COMMAND catalogue_bench --benchmark_min_time=0.01)
