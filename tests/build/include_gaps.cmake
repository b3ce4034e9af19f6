# The include check refuses every way round a layer: each case plants one
# include in a small tree of three layers (a game folder over the runtime
# over physics, whose Box2D glue is private) and expects the check to refuse it, naming the file; a sound
# tree passes.
#   cmake -DCHECK=<repo>/cmake/check_includes.cmake -DWORK=<dir> -P include_gaps.cmake
set(layers
    "lib_physics|platform/physics|platform/physics|platform/physics/box2d_access.h"
    "lib_runtime|platform/runtime|platform/runtime,platform/physics"
    "lib_taxi|taxi|taxi,platform/runtime/component.h")
# file that gets the line | the planted line
set(cases
    "taxi/t.cpp|#include \"platform/physics/world.h\""
    "taxi/t.cpp|#include \"taxi/../platform/physics/world.h\""
    "taxi/t.cpp|#include \"../platform/physics/world.h\""
    "taxi/t.cpp|#include <platform/physics/world.h>"
    "taxi/t.cpp|#  include \"platform/physics/world.h\""
    "taxi/t.cpp|  #include\"platform/physics/world.h\""
    "taxi/t.cpp|#include <box2d/box2d.h>"
    "platform/runtime/r.cpp|#include <sqlite3.h>"
    "taxi/t.cpp|#include <SDL2/SDL.h>"
    "taxi/t.cpp|#include <SDL.h>"
    "platform/runtime/r.cpp|#include <nlohmann/json.hpp>"
    "platform/runtime/r.cpp|#include \"platform/physics/box2d_access.h\""
    "platform/runtime/r.cpp|#include <platform/physics/box2d_access.h>")

function(make_tree dir)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/src/platform/physics ${dir}/src/platform/runtime ${dir}/src/taxi)
  file(WRITE ${dir}/src/platform/physics/world.h "#pragma once\n#include <box2d/box2d.h>\n")
  file(WRITE ${dir}/src/platform/physics/box2d_access.h "#pragma once\n#include <box2d/box2d.h>\n")
  file(WRITE ${dir}/src/platform/physics/world.cpp "#include \"platform/physics/box2d_access.h\"\n")
  file(WRITE ${dir}/src/platform/runtime/component.h "#pragma once\n#include <vector>\n")
  file(WRITE ${dir}/src/platform/runtime/r.cpp "#include \"platform/physics/world.h\"\n")
  file(WRITE ${dir}/src/taxi/t.cpp "#include \"platform/runtime/component.h\"\n#include <cmath>\n")
  string(REPLACE ";" "\n" lines "${layers}")
  file(WRITE ${dir}/layers.txt "${lines}\n")
endfunction()

function(plant dir file text)
  file(APPEND ${dir}/src/${file} "${text}\n")
endfunction()

set(check_args -DLAYERS=<DIR>/layers.txt)
set(refusal "<FILE>: includes")
include(${CMAKE_CURRENT_LIST_DIR}/planted.cmake)
check_planted_cases()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include gap(s) not refused")
endif()
message(STATUS "every planted gap was refused")
