# SPDX-License-Identifier: MIT
# Desktop integration and the Debian package: the .desktop entry, the application and data-file
# icons in the hicolor theme, the shared-mime-info type application/x-holvane for *.hvfile, the
# AppStream metadata, and CPack's DEB generator. Included from the top CMakeLists.txt when
# the widgets are built.
include(GNUInstallDirs)

set(HOLVANE_LINUX_DIR ${PROJECT_SOURCE_DIR}/resources/linux)
set(HOLVANE_ICON_SIZES 16 22 24 32 48 64 128 256)

# The command-line tool for whole hole patterns, next to the program.
install(TARGETS holvane-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop entry, MIME type and icons.
install(FILES ${HOLVANE_LINUX_DIR}/holvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HOLVANE_LINUX_DIR}/holvane-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME holvane.xml)
install(DIRECTORY ${HOLVANE_LINUX_DIR}/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# What software centres show about the program (AppStream).
# Its release number is the project's version.
configure_file(${HOLVANE_LINUX_DIR}/holvane.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/generated/holvane.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/generated/holvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# A direct install into a live prefix (`make install`, `cmake --install`) refreshes the MIME,
# desktop and icon caches there, so that file managers know *.hvfile at once. Staged installs
# (DESTDIR, CPack) leave that to the package manager: Debian's triggers run the same tools.
install(CODE [[
    if("$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
        set(share "${CMAKE_INSTALL_PREFIX}/share")
        find_program(update_mime update-mime-database)
        find_program(update_desktop update-desktop-database)
        find_program(update_icons gtk-update-icon-cache)
        if(update_mime)
            message(STATUS "Updating the MIME database in ${share}/mime")
            execute_process(COMMAND ${update_mime} "${share}/mime")
        endif()
        if(update_desktop)
            execute_process(COMMAND ${update_desktop} -q "${share}/applications")
        endif()
        if(update_icons AND EXISTS "${share}/icons/hicolor/index.theme")
            execute_process(COMMAND ${update_icons} -q -t "${share}/icons/hicolor")
        endif()
    endif()
]])

# The Debian package. dpkg-shlibdeps (dpkg-dev) works out the shared-library dependencies, Qt's
# among them; the xcb platform plugin and the CUPS print plugin come with the Qt libraries'
# own packages on Debian 12.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME holvane)
set(CPACK_PACKAGE_VENDOR "Holvane")
set(CPACK_PACKAGE_CONTACT "Holvane maintainers <maintainers@holvane.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "true-position calculator for drilled and bored holes")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Holvane checks the location of a hole against its geometric position\n\
tolerance. Type the tolerance from the drawing, the limits of the hole\n\
diameter and of its two locating dimensions, and the measured values; it\n\
shows the true position as a diameter or a radius, the bonus tolerance\n\
and the true position at maximum material condition as you type. Boxes\n\
take arithmetic expressions and plus/minus limits such as 0.25+-.005.\n\
holvane-batch checks whole patterns of holes and pins from CSV files,\n\
at RFS, MMC or LMC, with the best fit of each pattern.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fixed layout is measured in Liberation Sans (app/AppSetup.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# A report shows the feature control frame as typed; its symbols (position, circled M) are in
# Symbola.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-symbola")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
