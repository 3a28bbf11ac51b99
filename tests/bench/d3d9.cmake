# Direct3D layer benchmarks (run by hand under an X display): uploads of the
# planet-sized texture chains, DXT5 and A8R8G8B8. Frame rates come from
# halvane-d3dtest --fps (see platform/README.md).
add_executable(bench_d3d9 ${CMAKE_CURRENT_LIST_DIR}/d3d9_bench.cpp)
find_package(X11 REQUIRED)
target_link_libraries(bench_d3d9 PRIVATE halvane_headers halvane_d3d9 X11::X11 benchmark::benchmark)
