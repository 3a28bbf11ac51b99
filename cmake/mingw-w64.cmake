# Cross build for 64-bit Windows with mingw-w64 (Debian g++-mingw-w64-x86-64).
# The posix thread model: the test framework needs std::mutex. Everything is
# linked statically, so the programs still import only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(HALVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HALVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HALVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${HALVANE_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${HALVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test executables run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
