# One set of flags for both platforms. Single-precision arithmetic must be what
# runs everywhere, so no contraction into fused multiply-adds and no fast-math.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)

if(WIN32)
    # A plain Win32 program: no console subsystem decisions here (targets choose),
    # no runtime DLLs beside the system's own.
    add_link_options(-static-libgcc -static-libstdc++ -static)
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
endif()
