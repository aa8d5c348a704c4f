# Installing and the Debian package.
#
#   cmake --install build --prefix /usr        the program, its data, menu and autostart entries
#   cmake --build build --target package       halcyrix-mouse_<version>_<arch>.deb
#
# The installed program finds its skins, icons and config-set.ini in
# <prefix>/share/halcyrix-mouse and writes its files for each user to
# $XDG_CONFIG_HOME/halcyrix-mouse.

include(GNUInstallDirs)

set(halcyrix_share ${CMAKE_INSTALL_DATADIR}/halcyrix-mouse)
install(TARGETS halcyrix-mouse halcyrix-mousectl halcyrix-virtual-mouse RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/skins DESTINATION ${halcyrix_share})
install(FILES ${CMAKE_BINARY_DIR}/bin/Icon.ico ${CMAKE_BINARY_DIR}/bin/IconUnplug.ico
              ${CMAKE_BINARY_DIR}/bin/config-set.ini
        DESTINATION ${halcyrix_share})
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES data/halcyrix-mouse.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/halcyrix-mouse.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Started hidden in the tray with every desktop session.
install(FILES data/halcyrix-mouse-autostart.desktop DESTINATION /etc/xdg/autostart RENAME halcyrix-mouse.desktop)
# The logged-in user may open the receiver without root.
install(FILES data/70-halcyrix-mouse.rules DESTINATION lib/udev/rules.d)

# Debian wants its copyright file and a compressed changelog.
set(halcyrix_doc ${CMAKE_INSTALL_DATADIR}/doc/halcyrix-mouse)
install(FILES packaging/copyright DESTINATION ${halcyrix_doc})
set(halcyrix_changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${halcyrix_changelog}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${halcyrix_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${halcyrix_changelog})
install(FILES ${halcyrix_changelog} DESTINATION ${halcyrix_doc})

# Manual pages, compressed as Debian wants them.
foreach(page halcyrix-mouse halcyrix-mousectl halcyrix-virtual-mouse)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1 > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1)
  list(APPEND halcyrix_man_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${halcyrix_man_pages})
install(FILES ${halcyrix_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halcyrix-mouse)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "halcyrix-mouse maintainers <maintainers@halcyrix-mouse.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility of the HALCYRIX wireless gaming mouse")
# The synopsis comes from the summary; this is the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Waits in the tray and opens its skinned window when the mouse's receiver is
plugged in. Keeps five profiles with thirteen button functions, report rate,
six CPI levels with their colours and the lighting, records keyboard macros,
shows the battery and warns when it runs low, and writes the applied profile
to the mouse. Includes halcyrix-mousectl for the command line and
halcyrix-virtual-mouse to try everything without the mouse.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# qt6-wayland: without it Qt runs through XWayland on a Wayland desktop, where
# dragging may not move the window. fonts-noto-cjk: without a CJK font every
# Chinese label is a row of empty boxes. qt6-translations-l10n: Qt's own
# dialogs in the Chinese interfaces.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-bin, qt6-wayland, fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
