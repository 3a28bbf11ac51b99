# cmake --install rules.
#
# Windows: both programs go to bin/ of the prefix; the installer (NSIS) puts
# them into the system directory, where Halvane.scr starts Halvane.exe from.
#
# Linux: the programs in <bindir>, the Direct3D layer in HALVANE_LIBRARY_DIR
# (the programs were built to look there), the desktop entry, the man page,
# and the X screensaver daemon's hack: its settings file and a small front
# of the same name in the daemon's hack directory that turns the settings'
# options into Halvane's own settings for that run.
include(GNUInstallDirs)

if(WIN32)
    foreach(program Halvane HalvaneStub)
        if(TARGET ${program})
            install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
        endif()
    endforeach()
    return()
endif()

set(HALVANE_XSCREENSAVER_CONFIG_DIR "${CMAKE_INSTALL_DATADIR}/xscreensaver/config" CACHE STRING
    "Where the X screensaver daemon's settings program reads hack descriptions (relative to the prefix)")
set(HALVANE_XSCREENSAVER_HACK_DIR "${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver" CACHE STRING
    "The X screensaver daemon's hack directory (relative to the prefix)")

foreach(program Halvane HalvaneStub)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
    endif()
endforeach()

# The layer's library goes where LoadLibraryA looks for it. The setting is an
# absolute path; inside the prefix it is installed relative, so that DESTDIR
# and CPack staging work.
if(TARGET halvane_d3d9)
    file(RELATIVE_PATH library_dir_in_prefix "${CMAKE_INSTALL_PREFIX}" "${HALVANE_LIBRARY_DIR}")
    if(library_dir_in_prefix MATCHES "^\\.\\./")
        set(library_dir_in_prefix "${HALVANE_LIBRARY_DIR}")
    endif()
    install(TARGETS halvane_d3d9 LIBRARY DESTINATION "${library_dir_in_prefix}" NAMELINK_SKIP
        COMPONENT programs)
endif()

set(linux_dir ${CMAKE_CURRENT_LIST_DIR}/linux)
install(FILES ${linux_dir}/halvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT programs)
install(FILES ${linux_dir}/halvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
install(FILES ${linux_dir}/halvane.xml DESTINATION ${HALVANE_XSCREENSAVER_CONFIG_DIR}
    COMPONENT programs)
# The desktop entry's icon: the largest picture of the program's own icon.
set(icon_png ${CMAKE_BINARY_DIR}/packaging/halvane.png)
add_custom_command(OUTPUT ${icon_png}
    COMMAND convert "${HALVANE_ASSET_DIR}/101.ico" -delete 0--2 ${icon_png}
    DEPENDS ${HALVANE_ASSET_DIR}/101.ico VERBATIM)
add_custom_target(halvane_icon ALL DEPENDS ${icon_png})
if(TARGET halvane_assets)
    add_dependencies(halvane_icon halvane_assets)
endif()
install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
    COMPONENT programs)

# The hack front knows where the real program is once the prefix is known.
set(HALVANE_INSTALLED_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}/halvane")
configure_file(${linux_dir}/halvane-hack.in ${CMAKE_BINARY_DIR}/packaging/halvane-hack @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/halvane-hack DESTINATION ${HALVANE_XSCREENSAVER_HACK_DIR}
    RENAME halvane COMPONENT programs)

# The theme entry of the MATE and Xfce screensaver daemons. They list the
# entries of applications/screensavers/ in the data directories and run only
# programs in their theme directories, the X screensaver daemon's hack
# directory among them: so the entry runs the front there, which only finds
# it when the prefix is /usr.
if(IS_ABSOLUTE "${HALVANE_XSCREENSAVER_HACK_DIR}")
    set(HALVANE_INSTALLED_HACK "${HALVANE_XSCREENSAVER_HACK_DIR}/halvane")
else()
    set(HALVANE_INSTALLED_HACK "${CMAKE_INSTALL_PREFIX}/${HALVANE_XSCREENSAVER_HACK_DIR}/halvane")
endif()
configure_file(${linux_dir}/halvane-theme.desktop.in ${CMAKE_BINARY_DIR}/packaging/halvane-theme.desktop
    @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/halvane-theme.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers RENAME halvane.desktop
    COMPONENT programs)
