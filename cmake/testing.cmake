# halvane_add_test_program(NAME name SOURCES a.cpp ... LIBS lib ...)
# An executable with GoogleTest's main that is not a test of its own: another
# test runs it (a picture checker, run on the pictures a run has written).
function(halvane_add_test_program)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
endfunction()

# halvane_add_gtest(NAME name SOURCES a.cpp ... LIBS lib ...)
# One test executable with GoogleTest's main. On the Windows cross build the
# executable runs under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
function(halvane_add_gtest)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    halvane_add_test_program(NAME ${T_NAME} SOURCES ${T_SOURCES} LIBS ${T_LIBS})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# halvane_add_picture_test(NAME name CHECKER target SEED n CAPTURES list TIMEOUT seconds
#                          [WINDOW WxH] [DRIVER name])
# Runs the program at the seed in an 800 x 600 window (or WINDOW), writes the
# listed loading steps and frames (preview aid syntax, e.g. "L6,1,8,200") into
# <binary dir>/pictures and runs CHECKER, a picture check built with
# halvane_add_test_program, on them. The Windows build runs under Wine and compares
# its pictures with the Linux build's of the same test (HALVANE_HOST_BUILD_DIR).
# DRIVER (Linux): the run is made under that Mesa driver (GALLIUM_DRIVER), and
# once more under the default one, whose pictures the checker compares with;
# the pictures go into <binary dir>/pictures-<driver>.
function(halvane_add_picture_test)
    cmake_parse_arguments(T "" "NAME;CHECKER;SEED;CAPTURES;TIMEOUT;WINDOW;DRIVER" "" ${ARGN})
    if(NOT TARGET Halvane)
        return()
    endif()
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    # A folder of its own for a run under another driver: the folder is
    # emptied at the start, and the plain test of the same directory (whose
    # pictures the Windows build compares with) keeps its own.
    set(pictures pictures)
    if(T_DRIVER)
        set(pictures pictures-${T_DRIVER})
    endif()
    set(emulator "")
    set(compare "")
    if(WIN32)
        set(emulator wine)
        set(compare "${HALVANE_HOST_BUILD_DIR}/${folder}/${pictures}")
    endif()
    if(NOT T_WINDOW)
        set(T_WINDOW 800x600)
    endif()
    add_test(NAME ${T_NAME}
        COMMAND ${CMAKE_COMMAND} -E env HALVANE_PICTURE_WINDOW=${T_WINDOW}
                HALVANE_PICTURE_DRIVER=${T_DRIVER}
                bash ${CMAKE_SOURCE_DIR}/tests/support/run_saver_pictures.sh ${T_SEED} ${T_CAPTURES}
                ${T_TIMEOUT} $<TARGET_FILE:Halvane> $<TARGET_FILE:${T_CHECKER}>
                ${CMAKE_CURRENT_BINARY_DIR}/${pictures} "${emulator}" "${compare}")
    # Alone: another saver window on the display, or keys sent to one, would end this run.
    math(EXPR limit "${T_TIMEOUT} + 120")
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${limit} LABELS pictures RUN_SERIAL TRUE)
endfunction()
