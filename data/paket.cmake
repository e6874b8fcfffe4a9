# The Debian package, built by CPack from the install rules that `make install` runs, so the package
# and an installation hold the same files. Prefix /usr, the binary stripped; dpkg-shlibdeps finds the
# libraries the binary links, the rest is named here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kadrino)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quendrik <quendrik@kadrino.de>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JPEG-Fotos zuschneiden und verkleinert speichern")
# the long description; CPack puts the summary above it
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kadrino schneidet Fotos zu: ein Foto wird auf das Fenster gezogen oder
geöffnet, mit der Maus zieht man einen Ausschnitt auf, auf Wunsch in einem
von neun festen Seitenverhältnissen. Der Ausschnitt oder das ganze Foto wird
als neue JPEG-Datei gespeichert, verkleinert auf eine höchste Breite und
Höhe. Die Oberfläche ist deutsch.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, not linked: the font that fontconfig gives for the canvas's Arial Bold, and
# Qt's SVG plugins, without which the window and the menu entry have no icon.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libqt6svg6")
# Qt's own dialogs (file, colour) in German; the program runs without them, in English there.
# Qt's Wayland platform: with it the program runs natively in a Wayland session; without it Qt falls
# back to X11 (XWayland), so it is recommended (installed by default), not required.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

# Builds the package into a directory of its own and looks inside. Only from the normal build: the
# sanitizer build's binary is not what gets shipped.
if(NOT KADRINO_SANITIZE)
  find_program(DPKG_DEB dpkg-deb REQUIRED)
  find_program(DPKG dpkg REQUIRED)
  find_program(FILE_PROGRAMM file REQUIRED)
  # only where it is installed: the package does not need it to build
  find_program(LINTIAN lintian)
  add_test(NAME Daten.debian_paket
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBAUVERZEICHNIS=${PROJECT_BINARY_DIR}
                   -DZIEL=${PROJECT_BINARY_DIR}/data/paketprobe -DQUELLE=${CMAKE_CURRENT_LIST_DIR}
                   -DKENNUNG=${KADRINO_KENNUNG} -DVERSION=${PROJECT_VERSION}
                   -DDPKG=${DPKG} -DDPKG_DEB=${DPKG_DEB} -DFILE=${FILE_PROGRAMM} -DLINTIAN=${LINTIAN}
                   -P ${CMAKE_CURRENT_LIST_DIR}/paket_pruefen.cmake)
  set_tests_properties(Daten.debian_paket PROPERTIES TIMEOUT 300)
endif()
