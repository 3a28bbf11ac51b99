# Run by the Windows cross build (cmake -P): brings the assets of the Linux
# build up to date, configuring that build first if it does not exist yet.
#   -DSOURCE_DIR=<repository> -DHOST_DIR=<Linux build directory>
if(NOT EXISTS "${HOST_DIR}/CMakeCache.txt")
    message(STATUS "Configuring the Linux build in ${HOST_DIR} for its asset tool")
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${HOST_DIR}" -G Ninja
                            -DCMAKE_BUILD_TYPE=RelWithDebInfo
                    RESULT_VARIABLE result)
    if(result)
        message(FATAL_ERROR "Could not configure the Linux build in ${HOST_DIR}")
    endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${HOST_DIR}" --target halvane_assets RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "The Linux build in ${HOST_DIR} could not make the assets")
endif()
