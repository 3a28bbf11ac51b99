# Time to read each run-time format at its real size, from the resources
# linked into the program: bench_assets (run by hand).
add_executable(bench_assets ${CMAKE_CURRENT_LIST_DIR}/assets_bench.cpp)
target_link_libraries(bench_assets PRIVATE halvane_resources_main halvane_d3dx halvane_platform benchmark::benchmark)
