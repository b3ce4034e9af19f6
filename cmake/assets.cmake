# Copies scenes, templates, art and sound recipes next to the game, so that
# build/aliftaxi finds build/assets. Fonts are added by cmake/fonts.cmake, the
# spoken letter names by cmake/voices.cmake.
file(GLOB_RECURSE ALIFTAXI_ASSET_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/*)
set(ALIFTAXI_ASSET_STAMP ${CMAKE_CURRENT_BINARY_DIR}/assets.stamp)
add_custom_command(
  OUTPUT ${ALIFTAXI_ASSET_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/assets ${CMAKE_CURRENT_BINARY_DIR}/assets
  # The window's icon is the desktop icon.
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg ${CMAKE_CURRENT_BINARY_DIR}/assets/icon.svg
  COMMAND ${CMAKE_COMMAND} -E touch ${ALIFTAXI_ASSET_STAMP}
  DEPENDS ${ALIFTAXI_ASSET_FILES} ${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg
  COMMENT "Copying assets")
add_custom_target(aliftaxi_assets ALL DEPENDS ${ALIFTAXI_ASSET_STAMP})
add_dependencies(aliftaxi aliftaxi_assets)
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/fonts.cmake)
  include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/fonts.cmake)
endif()
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/voices.cmake)
  include(${CMAKE_CURRENT_SOURCE_DIR}/cmake/voices.cmake)
endif()
