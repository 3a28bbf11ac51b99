# D3DX benchmarks (run by hand): the planet's textures through
# D3DXCreateTextureFromResourceExA at 4096 x 2048 with full chains, the planet
# mesh through load, clone, tangents and clone, and the four shader entries,
# all from the resources linked into the program, on the recording fake device
# (so the figures are our D3DX work alone, without a GL upload).
if(NOT TARGET halvane_test_fakes)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_BINARY_DIR}/tests/support)
endif()
add_executable(bench_d3dx ${CMAKE_CURRENT_LIST_DIR}/d3dx_bench.cpp)
target_link_libraries(bench_d3dx PRIVATE halvane_resources_main halvane_d3dx halvane_test_fakes
    halvane_platform benchmark::benchmark)
