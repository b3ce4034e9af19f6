# Code size of the shipped program. Code that runs once or on demand (the
# tables that register every class, scene loading and building, the console,
# the command line and the host, the local services, the store's opening and
# checks, sound synthesis and playing, text layout, the
# sandbox) is built for size; everything a frame runs (the runtime's frame, physics, the game's
# components, drawing, the store's commit) keeps -O2. Functions nothing calls
# are dropped at link time. Debug, sanitizer and browser builds keep their
# own flags; -DALIFTAXI_CODE_SIZE=OFF builds everything at -O2.
option(ALIFTAXI_CODE_SIZE "Build code that runs once or on demand for size" ON)
set(ALIFTAXI_COLD_SOURCES
  taxi/register.cpp letters/register_letters.cpp extras/register_extras.cpp shell/register_shell.cpp
  shell/loaders.cpp sandbox/*.cpp
  platform/runtime/json_source.cpp platform/runtime/scene_loader.cpp platform/runtime/part_readers.cpp
  platform/runtime/typed_reader.cpp platform/runtime/registry.cpp platform/runtime/scene_build.cpp
  platform/runtime/assets.cpp
  platform/console/*.cpp platform/host/*.cpp platform/services/*.cpp
  platform/store/sqlite_file.cpp platform/store/data_folder.cpp platform/store/ranking_store.cpp
  platform/store/wal_scan.cpp platform/store/folder_log.cpp platform/store/player_settings.cpp
  platform/present/synth.cpp platform/present/opening_audio.cpp
  platform/present/sdl_audio.cpp platform/present/sdl_libraries.cpp platform/present/gamepads.cpp
  platform/present/writing_systems.cpp platform/present/image_file.cpp
  platform/present/stderr_capture.cpp platform/present/asset_file.cpp)
if(ALIFTAXI_CODE_SIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$" AND NOT EMSCRIPTEN
   AND NOT ALIFTAXI_SANITIZE AND NOT ALIFTAXI_FUZZ)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target MATCHES "^aliftaxi_" AND type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} PRIVATE -ffunction-sections -fdata-sections)
    endif()
  endforeach()
  set(cold)
  foreach(pattern IN LISTS ALIFTAXI_COLD_SOURCES)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/${pattern})
    list(APPEND cold ${found})
  endforeach()
  # A source's own options come after the build type's -O2: the last -O wins.
  set_source_files_properties(${cold} PROPERTIES COMPILE_OPTIONS -Os)
  target_link_options(aliftaxi PRIVATE -Wl,--gc-sections)
endif()
