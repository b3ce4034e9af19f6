# The Windows build (the windows preset, scripts/windows): aliftaxi.exe as a
# window program with its icon, the folder a player gets in build-win/dist/
# (the program, SDL2's DLLs from the library cache, assets, licence), and the
# NSIS installer build-win/aliftaxi-VERSION-setup.exe (target "installer").
if(NOT ALIFTAXI_WIN_LIBS)
  message(FATAL_ERROR "windows: ALIFTAXI_WIN_LIBS is not set; build with scripts/windows, which builds "
                      "the libraries and passes their folder")
endif()
set(win_src ${CMAKE_CURRENT_SOURCE_DIR}/windows)
set(win_out ${CMAKE_CURRENT_BINARY_DIR}/windows)
set(dist ${CMAKE_CURRENT_BINARY_DIR}/dist)

# A window program: no console opens when it starts from the Start menu; it
# attaches to the console it was started from (platform/host/os_process.h).
set_target_properties(aliftaxi PROPERTIES WIN32_EXECUTABLE ON)

# The icon, drawn from the same SVG as the desktop's.
find_program(ALIFTAXI_RSVG_CONVERT rsvg-convert REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(icon ${win_out}/aliftaxi.ico)
set(icon_sizes 16 24 32 48 64 256)
string(REPLACE ";" "," icon_size_list "${icon_sizes}")
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
  list(APPEND icon_pngs ${win_out}/icon-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${win_out}
  COMMAND ${CMAKE_COMMAND} -DRSVG=${ALIFTAXI_RSVG_CONVERT} -DSVG=${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg
          -DOUT=${win_out} -DSIZES=${icon_size_list} -P ${win_src}/draw_icons.cmake
  COMMAND ${Python3_EXECUTABLE} ${win_src}/make_icon.py ${icon} ${icon_pngs}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg ${win_src}/make_icon.py ${win_src}/draw_icons.cmake
  COMMENT "Drawing the Windows icon")
set(ICON ${icon})
configure_file(${win_src}/aliftaxi.rc.in ${win_out}/aliftaxi.rc @ONLY)
set_source_files_properties(${win_out}/aliftaxi.rc PROPERTIES OBJECT_DEPENDS ${icon})
target_sources(aliftaxi PRIVATE ${win_out}/aliftaxi.rc)

# The licence the installer shows and the folder carries.
# LICENSE (the MIT text) at the top of the tree; a stand-in until it is there.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
  set(licence_default ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
else()
  message(WARNING "windows: no LICENSE file yet; the installer shows windows/licence-placeholder.txt")
  set(licence_default ${win_src}/licence-placeholder.txt)
endif()
set(ALIFTAXI_LICENSE_FILE ${licence_default} CACHE FILEPATH "The game's licence text")

set(dlls)
foreach(name IN ITEMS SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT EXISTS ${ALIFTAXI_WIN_LIBS}/bin/${name}.dll)
    message(FATAL_ERROR "windows: ${name}.dll is not in ${ALIFTAXI_WIN_LIBS}/bin")
  endif()
  list(APPEND dlls ${ALIFTAXI_WIN_LIBS}/bin/${name}.dll)
endforeach()
# The DLLs beside the program in the build folder too, so that it and the
# tests run there under Wine.
foreach(dll IN LISTS dlls)
  file(COPY ${dll} DESTINATION ${CMAKE_CURRENT_BINARY_DIR})
endforeach()

set(dist_stamp ${CMAKE_CURRENT_BINARY_DIR}/dist.stamp)
add_custom_command(
  OUTPUT ${dist_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}
  COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${dist}/aliftaxi.exe $<TARGET_FILE:aliftaxi>
  COMMAND ${CMAKE_COMMAND} -E copy ${dlls} ${dist}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_BINARY_DIR}/assets ${dist}/assets
  COMMAND ${CMAKE_COMMAND} -E copy ${ALIFTAXI_LICENSE_FILE} ${dist}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E touch ${dist_stamp}
  DEPENDS aliftaxi aliftaxi_assets ${ALIFTAXI_ASSET_STAMP} ${dlls} ${ALIFTAXI_LICENSE_FILE}
  COMMENT "Gathering the game's folder in dist/")
add_custom_target(aliftaxi_dist ALL DEPENDS ${dist_stamp})

find_program(ALIFTAXI_MAKENSIS makensis)
set(SETUP_EXE ${CMAKE_CURRENT_BINARY_DIR}/aliftaxi-${PROJECT_VERSION}-setup.exe)
set(DIST ${dist})
set(LICENSE_FILE ${ALIFTAXI_LICENSE_FILE})
configure_file(${win_src}/installer.nsi.in ${win_out}/installer.nsi @ONLY)
if(ALIFTAXI_MAKENSIS)
  add_custom_command(
    OUTPUT ${SETUP_EXE}
    COMMAND ${ALIFTAXI_MAKENSIS} -V2 ${win_out}/installer.nsi
    DEPENDS ${dist_stamp} ${win_out}/installer.nsi ${icon}
    COMMENT "Packing the installer")
  add_custom_target(installer DEPENDS ${SETUP_EXE})
endif()
