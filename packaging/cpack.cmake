# The Debian package: `cpack -G DEB` in the Linux build (or the target
# halvane_deb). It holds what install.cmake installs, at the build's prefix,
# because the programs look for their Direct3D layer in the prefix they were
# configured with: configure with -DCMAKE_INSTALL_PREFIX=/usr for a package
# that belongs to the system.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvane)
set(CPACK_PACKAGE_VENDOR Tellwright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D screensaver: a slow endless flight around Mars")
set(CPACK_PACKAGE_DESCRIPTION "A lit globe of Mars with a glowing atmosphere, a star sky and the
sun with rays, corona and lens flare, as a desktop program, a hack for the
X screensaver daemon and a theme of the MATE and Xfce screensaver daemons.")
set(CPACK_PACKAGE_CONTACT "Tellwright <halvane@tellwright.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${HALVANE_HOME_PAGE})
# Run-time libraries from the binaries, plus OpenGL (loaded by the layer)
# and xdg-open for the home page button.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver | xfce4-screensaver")
# The package adds a saver to each of these daemons.
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xscreensaver, mate-screensaver, xfce4-screensaver")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/packages)
include(CPack)

# Not part of the everyday build (it takes half a minute); the package test
# builds it first.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_architecture
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT deb_architecture)
    set(deb_architecture amd64)
endif()
set(HALVANE_DEB_FILE ${CPACK_OUTPUT_FILE_PREFIX}/halvane_${PROJECT_VERSION}_${deb_architecture}.deb
    CACHE INTERNAL "The Debian package the target halvane_deb writes")
set(packaged_targets halvane_icon)
foreach(target Halvane HalvaneStub halvane_d3d9)
    if(TARGET ${target})
        list(APPEND packaged_targets ${target})
    endif()
endforeach()
# Made again whenever what it holds changes: the programs, the files it
# installs, and what a configure writes (a new prefix changes the install
# rules, CPack's settings and the files configured for the prefix; a
# configure that changes nothing leaves them untouched).
add_custom_command(OUTPUT ${HALVANE_DEB_FILE}
    COMMAND cpack -G DEB -C $<CONFIG> --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    DEPENDS ${packaged_targets} ${icon_png}
            ${CMAKE_CURRENT_LIST_DIR}/install.cmake ${CMAKE_CURRENT_LIST_DIR}/cpack.cmake
            ${CMAKE_CURRENT_LIST_DIR}/linux/halvane.desktop ${CMAKE_CURRENT_LIST_DIR}/linux/halvane.1
            ${CMAKE_CURRENT_LIST_DIR}/linux/halvane.xml
            ${CMAKE_BINARY_DIR}/packaging/halvane-hack ${CMAKE_BINARY_DIR}/packaging/halvane-theme.desktop
            ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/cmake_install.cmake
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
add_custom_target(halvane_deb DEPENDS ${HALVANE_DEB_FILE})
