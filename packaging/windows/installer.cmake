# The NSIS installer of the Windows build: packages/Halvane-<version>-setup.exe,
# when makensis (Debian package nsis) is there. Not part of the everyday build
# (compressing takes half a minute); the installer tests build it first.
find_program(HALVANE_MAKENSIS makensis)
if(NOT HALVANE_MAKENSIS OR NOT TARGET Halvane OR NOT TARGET HalvaneStub)
    message(STATUS "No NSIS installer: needs makensis and both programs")
    return()
endif()

set(HALVANE_INSTALLER_FILE ${CMAKE_BINARY_DIR}/packages/Halvane-${PROJECT_VERSION}-setup.exe
    CACHE INTERNAL "The installer the target halvane_installer writes")
set(HALVANE_INSTALLER_STAGE ${CMAKE_BINARY_DIR}/packages/stage CACHE INTERNAL
    "The stripped programs the installer carries")
set(script ${CMAKE_CURRENT_LIST_DIR}/halvane.nsi)
# The installer carries the programs without their debugging sections.
add_custom_command(OUTPUT ${HALVANE_INSTALLER_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HALVANE_INSTALLER_STAGE}
    COMMAND ${CMAKE_STRIP} -o ${HALVANE_INSTALLER_STAGE}/Halvane.exe $<TARGET_FILE:Halvane>
    COMMAND ${CMAKE_STRIP} -o ${HALVANE_INSTALLER_STAGE}/Halvane.scr $<TARGET_FILE:HalvaneStub>
    COMMAND ${HALVANE_MAKENSIS} -V2 -INPUTCHARSET UTF8
            -DVERSION=${PROJECT_VERSION}
            -DPROGRAM_DIR=${HALVANE_INSTALLER_STAGE}
            -DICON=${HALVANE_ASSET_DIR}/101.ico
            -DHOME_PAGE=${HALVANE_HOME_PAGE}
            -DOUTFILE=${HALVANE_INSTALLER_FILE}
            ${script}
    DEPENDS Halvane HalvaneStub ${script} ${HALVANE_ASSET_DIR}/101.ico
    VERBATIM)
add_custom_target(halvane_installer DEPENDS ${HALVANE_INSTALLER_FILE})
