# Flight benchmarks: one ordinary frame and the first frame with its warm-up.
add_executable(bench_flight ${CMAKE_CURRENT_LIST_DIR}/flight_bench.cpp)
target_link_libraries(bench_flight PRIVATE halvane_flight benchmark::benchmark)
