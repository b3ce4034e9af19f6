# Code size of the shipped program. The frame's hot path (the runtime's
# frame, the physics wrapper, the drawing) is built for speed; the rest (scene
# loading, the tables that register every class, the console and command
# line, the store, sound synthesis on its thread, the game's components,
# which make a few calls a frame) is built for size. Functions nothing calls
# are dropped at link time. Debug, sanitizer and browser builds keep their
# own flags.
set(ALIFTAXI_SPEED_SOURCES
  platform/runtime/runtime.cpp platform/runtime/schedule.cpp platform/runtime/entities.cpp
  platform/runtime/entity.cpp platform/runtime/physics_glue.cpp platform/runtime/view.cpp
  platform/runtime/buttons.cpp platform/runtime/focus.cpp platform/physics/box2d_world.cpp
  platform/present/sdl_presenter.cpp platform/present/text.cpp platform/present/art.cpp)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$" AND NOT EMSCRIPTEN
   AND NOT ALIFTAXI_SANITIZE AND NOT ALIFTAXI_FUZZ)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target MATCHES "^aliftaxi_" AND type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${target} PRIVATE -Os -ffunction-sections -fdata-sections)
    endif()
  endforeach()
  # A source's own options come after its target's: the last -O wins.
  list(TRANSFORM ALIFTAXI_SPEED_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/src/)
  set_source_files_properties(${ALIFTAXI_SPEED_SOURCES} PROPERTIES COMPILE_OPTIONS -O2)
  target_link_options(aliftaxi PRIVATE -Wl,--gc-sections)
endif()
