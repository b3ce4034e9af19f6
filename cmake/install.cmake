# Installing the game as a desktop program, and its Debian package.
#
#   cmake --install build [--prefix DIR]   games/aliftaxi; scenes, art, sounds,
#       fonts and their licences under share/aliftaxi/; the menu entry, the
#       icons and the AppStream metadata under share/applications, share/icons
#       and share/metainfo; the manual page under share/man/man6; the licences
#       and the changelog under share/doc/aliftaxi
#   scripts/package                         build/aliftaxi_VERSION_ARCH.deb
#
# The installed program finds share/aliftaxi from its own place (see
# src/platform/host/install_place.h), so the tree can be unpacked anywhere.

include(GNUInstallDirs)
# Installing and packaging take what is built and build nothing more (scripts/
# package builds what is installed first), so a test or benchmark that does not
# build never stops a package.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Debian keeps games in /usr/games; share/aliftaxi is found from there as from bin/.
set(ALIFTAXI_INSTALL_BINDIR games CACHE STRING "Where the program is installed, under the prefix")

set(desktop_src ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
set(desktop_out ${CMAKE_CURRENT_BINARY_DIR}/desktop)

# The date of this version, from its release notes in the metadata: the
# manual page and the changelog carry it, so a package build is reproducible.
file(STRINGS ${desktop_src}/aliftaxi.metainfo.xml.in release_line
     REGEX "<release version=\"${PROJECT_VERSION}\" date=\"[0-9-]+\"")
if(NOT release_line MATCHES "date=\"([0-9-]+)\"")
  message(FATAL_ERROR "install: desktop/aliftaxi.metainfo.xml.in has no release ${PROJECT_VERSION} with a date")
endif()
set(ALIFTAXI_RELEASE_DATE ${CMAKE_MATCH_1})

# The installed program's way from bin/ to its assets.
file(RELATIVE_PATH assets_from_bin /${ALIFTAXI_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/aliftaxi)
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

# The manual page: its options come from the built program's --help.
set(man_page ${desktop_out}/aliftaxi.6.gz)
add_custom_command(
  OUTPUT ${man_page}
  COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:aliftaxi> -DTEMPLATE=${desktop_src}/aliftaxi.6.in
          -DOUT=${desktop_out}/aliftaxi.6 -DVERSION=${PROJECT_VERSION} -DDATE=${ALIFTAXI_RELEASE_DATE}
          -DWEB_URL=${ALIFTAXI_WEB_URL} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
  COMMAND gzip -9nf ${desktop_out}/aliftaxi.6
  DEPENDS aliftaxi ${desktop_src}/aliftaxi.6.in ${CMAKE_CURRENT_SOURCE_DIR}/cmake/man_page.cmake
  COMMENT "Writing the manual page" VERBATIM)
# The package's documents: the DEP-5 copyright file from the licences in the
# repository, and a Debian changelog made from the version and its date.
set(doc_out ${desktop_out}/doc)
add_custom_command(
  OUTPUT ${doc_out}/copyright ${doc_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR} -DOUT=${doc_out}
          -DVERSION=${PROJECT_VERSION} -DDATE=${ALIFTAXI_RELEASE_DATE} -DREPO_URL=${ALIFTAXI_REPO_URL}
          "-DMAINTAINER=${ALIFTAXI_MAINTAINER}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package_docs.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSES/OFL-1.1.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/LICENSES/IPA.txt ${CMAKE_CURRENT_SOURCE_DIR}/cmake/package_docs.cmake
  COMMENT "Writing the package's copyright and changelog" VERBATIM)
add_custom_target(aliftaxi_docs ALL DEPENDS ${man_page} ${doc_out}/copyright ${doc_out}/changelog.gz)

install(TARGETS aliftaxi RUNTIME DESTINATION ${ALIFTAXI_INSTALL_BINDIR})
# The compilers' version notes are no use in an installed program (Debian's
# own packaging strips them too).
find_program(ALIFTAXI_OBJCOPY objcopy)
if(ALIFTAXI_OBJCOPY)
  install(CODE "execute_process(COMMAND ${ALIFTAXI_OBJCOPY} --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ALIFTAXI_INSTALL_BINDIR}/aliftaxi\")")
endif()
# Info tags the package carries on purpose, each with its reason.
install(FILES ${desktop_src}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME aliftaxi)
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${doc_out}/copyright ${doc_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
set(CPACK_PACKAGE_CONTACT "${ALIFTAXI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Arabic letter shooter and Tokyo taxi game")
# Each line within 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION
    "Shoot the 28 letters of the Arabic alphabet in order, and drive a taxi\n"
    "through four Tokyo districts by day and night, picking up passengers who\n"
    "pay their fares.")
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
