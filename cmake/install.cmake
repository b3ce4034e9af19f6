# Installing the game as a desktop program, and its Debian package.
#
#   cmake --install build [--prefix DIR]   bin/aliftaxi; scenes, art, sounds,
#       fonts and their licences under share/aliftaxi/; the menu entry, the
#       icons and the AppStream metadata under share/applications, share/icons
#       and share/metainfo
#   scripts/package                         build/aliftaxi_VERSION_ARCH.deb
#
# The installed program finds share/aliftaxi from its own place (see
# src/platform/host/install_place.h), so the tree can be unpacked anywhere.

include(GNUInstallDirs)
# Installing and packaging take what is built and build nothing more (scripts/
# package builds what is installed first), so a test or benchmark that does not
# build never stops a package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(ALIFTAXI_APP_ID "org.alif.aliftaxi" CACHE STRING
    "Reverse-DNS name of the menu entry, icon and AppStream metadata")
set(ALIFTAXI_WEB_URL "https://example.org/aliftaxi" CACHE STRING
    "Home page; the AppStream screenshots are looked for under its screenshots/")

set(desktop_src ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
set(desktop_out ${CMAKE_CURRENT_BINARY_DIR}/desktop)

# The installed program's way from bin/ to its assets.
file(RELATIVE_PATH assets_from_bin /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/aliftaxi)
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/host/install_place.cpp
             APPEND PROPERTY COMPILE_DEFINITIONS ALIFTAXI_ASSETS_FROM_BIN="${assets_from_bin}")

configure_file(${desktop_src}/aliftaxi.desktop.in ${desktop_out}/${ALIFTAXI_APP_ID}.desktop @ONLY)
configure_file(${desktop_src}/aliftaxi.metainfo.xml.in
               ${desktop_out}/${ALIFTAXI_APP_ID}.metainfo.xml @ONLY)

# The icon: one SVG of ours, and the PNG sizes desktops look for, drawn from it.
find_program(ALIFTAXI_RSVG_CONVERT rsvg-convert)
if(NOT ALIFTAXI_RSVG_CONVERT)
  message(FATAL_ERROR "install: rsvg-convert not found; install librsvg2-bin (scripts/setup.sh)")
endif()
set(ALIFTAXI_ICON_SIZES 16 24 32 48 64 128 256 512)
set(icon_pngs)
foreach(size IN LISTS ALIFTAXI_ICON_SIZES)
  set(png ${desktop_out}/icons/${size}x${size}/${ALIFTAXI_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_out}/icons/${size}x${size}
    COMMAND ${ALIFTAXI_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${desktop_src}/aliftaxi.svg
    DEPENDS ${desktop_src}/aliftaxi.svg
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND icon_pngs ${png})
endforeach()
add_custom_target(aliftaxi_icons ALL DEPENDS ${icon_pngs})

# The screenshots the metadata names, from the game's own offscreen frames;
# they are published under ALIFTAXI_WEB_URL, not installed.
set(screenshots ${desktop_out}/screenshots/title.png ${desktop_out}/screenshots/mainstage.png
                ${desktop_out}/screenshots/asakusa.png ${desktop_out}/screenshots/settings.png)
add_custom_command(
  OUTPUT ${screenshots}
  COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:aliftaxi> -DSCRIPT=${desktop_src}/screenshots.txt
          -DOUT=${desktop_out}/screenshots -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/screenshots.cmake
  DEPENDS aliftaxi aliftaxi_assets ${ALIFTAXI_ASSET_STAMP} ${desktop_src}/screenshots.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/screenshots.cmake
  COMMENT "Taking the store screenshots")
add_custom_target(aliftaxi_screenshots ALL DEPENDS ${screenshots})

install(TARGETS aliftaxi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/aliftaxi)
install(FILES ${desktop_out}/${ALIFTAXI_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/${ALIFTAXI_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_src}/aliftaxi.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ALIFTAXI_APP_ID}.svg)
foreach(size IN LISTS ALIFTAXI_ICON_SIZES)
  install(FILES ${desktop_out}/icons/${size}x${size}/${ALIFTAXI_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package. Its dependencies are worked out by dpkg-shlibdeps from
# the libraries the program links; nothing is written to the player's data
# folder by the package, so removing it leaves saved progress alone.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME aliftaxi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Alif Taxi developers <aliftaxi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arabic letter shooter and Tokyo taxi game")
set(CPACK_PACKAGE_DESCRIPTION
    "Shoot the 28 letters of the Arabic alphabet in order, and drive a taxi through four\n"
    "Tokyo districts by day and night, picking up passengers who pay their fares.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ALIFTAXI_WEB_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The image, font and mixer libraries are opened at run time, so the linker's
# list (above) does not name them: the versions that have the functions used.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-image-2.0-0 (>= 2.6), libsdl2-ttf-2.0-0 (>= 2.20), libsdl2-mixer-2.0-0 (>= 2.6)")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)

if(ALIFTAXI_TESTS)
  add_subdirectory(tests/install)
endif()
