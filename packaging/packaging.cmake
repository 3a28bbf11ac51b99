# Installing and packaging: the install rules of both platforms, the Debian
# package (CPack) on Linux and the NSIS installer on Windows. Included from
# the root once every program target exists.
include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/windows/installer.cmake)
else()
    include(${CMAKE_CURRENT_LIST_DIR}/cpack.cmake)
    include(${CMAKE_CURRENT_LIST_DIR}/screenshots.cmake)
endif()
