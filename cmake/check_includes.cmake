# Checks every include of src/ and app/, in any spelling (`#include "…"`,
# `#include <…>`, `#  include`), against the layers the build defines
# (build/layers.txt: one line "library|owned paths|paths it may include|its
# private headers" per library, paths under src/). A file may include only
# what its library owns or what the libraries it links expose, and another
# library's private headers not at all; game folders reach the runtime only
# through the component API. A path with ".." is refused outright (it could
# climb into any folder), our own headers are ours however they are
# bracketed, and a third-party library's headers are confined to the folders
# that wrap it (the table below).
#   cmake -DSOURCE_DIR=<repo> -DLAYERS=<build>/layers.txt -P check_includes.cmake
cmake_policy(SET CMP0007 NEW)
cmake_policy(SET CMP0057 NEW)
file(STRINGS ${LAYERS} layers)
set(src ${SOURCE_DIR}/src)

# A path is under `prefix` when it is the prefix itself or lies below it.
function(under path prefix out)
  string(FIND "${path}/" "${prefix}/" at)
  if(at EQUAL 0)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files ${src}/*.h ${src}/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)

# Our own top-level names under src/: an include starting with one is ours,
# however it is bracketed.
file(GLOB tops RELATIVE ${src} ${src}/*)
set(our_tops ${tops})

# Third-party headers (a regular expression on the included path) and the
# only folders under src/ that may include them: each library stays behind
# the layer that wraps it.
set(confined
    "^box2d/=platform/physics"
    "^sqlite3(ext)?\\.h$=platform/store"
    "^SDL2?(/|_|\\.h$)=platform/present,platform/host,platform/web"
    "^nlohmann/=platform/runtime/json_source.h,platform/present/synth.cpp,platform/console,platform/services,platform/online"
    "^emscripten(/|\\.h$)=platform/web"
    "^zlib\\.h$=platform/online"
    "^curl/=platform/online_desktop"
    "^sodium(/|\\.h$)=platform/online_desktop")
# Every library's private headers, as "header=library".
set(internal)
foreach(layer IN LISTS layers)
  string(REPLACE "|" ";" parts "${layer}")
  list(LENGTH parts n)
  if(n GREATER 3)
    list(GET parts 0 name)
    list(GET parts 3 own)
    string(REPLACE "," ";" own "${own}")
    foreach(h IN LISTS own)
      list(APPEND internal "${h}=${name}")
    endforeach()
  endif()
endforeach()
set(faults 0)
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${src} ${f})
  # The library owning the file: the longest owned path it lies under.
  set(owner "")
  set(best -1)
  foreach(layer IN LISTS layers)
    string(REPLACE "|" ";" parts "${layer}")
    list(GET parts 1 owned)
    string(REPLACE "," ";" owned "${owned}")
    foreach(o IN LISTS owned)
      under("${rel}" "${o}" in)
      string(LENGTH "${o}" n)
      if(in AND n GREATER best)
        set(best ${n})
        set(owner "${layer}")
      endif()
    endforeach()
  endforeach()
  if(owner STREQUAL "")
    message(SEND_ERROR "${rel}: belongs to no library")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  string(REPLACE "|" ";" parts "${owner}")
  list(GET parts 0 lib)
  list(GET parts 2 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" inc "${line}")
    string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*<" bracketed "${line}")
    if(inc MATCHES "(^|/)\\.\\.(/|$)")
      message(SEND_ERROR "${rel}: includes \"${inc}\": a path with .. is not allowed")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    if(bracketed)
      # A system or third-party header: allowed unless it is one of ours
      # (checked as ours) or a library confined to other folders.
      string(REGEX MATCH "^[^/]+" top "${inc}")
      if(NOT top IN_LIST our_tops)
        foreach(rule IN LISTS confined)
          string(REPLACE "=" ";" rule "${rule}")
          list(GET rule 0 pattern)
          list(GET rule 1 homes)
          if(inc MATCHES "${pattern}")
            string(REPLACE "," ";" homes "${homes}")
            set(home_ok FALSE)
            foreach(h IN LISTS homes)
              under("${rel}" "${h}" in)
              if(in)
                set(home_ok TRUE)
              endif()
            endforeach()
            if(NOT home_ok)
              message(SEND_ERROR "${rel}: includes <${inc}>, which only ${homes} may use")
              math(EXPR faults "${faults} + 1")
            endif()
          endif()
        endforeach()
        continue()
      endif()
    endif()
    set(private_to "")
    foreach(rule IN LISTS internal)
      string(REPLACE "=" ";" rule "${rule}")
      list(GET rule 0 header)
      list(GET rule 1 home)
      if(inc STREQUAL header AND NOT home STREQUAL lib)
        set(private_to ${home})
      endif()
    endforeach()
    if(private_to)
      message(SEND_ERROR "${rel}: includes \"${inc}\", a private header of ${private_to}")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    set(ok FALSE)
    foreach(a IN LISTS allowed)
      under("${inc}" "${a}" in)
      if(in)
        set(ok TRUE)
        break()
      endif()
    endforeach()
    if(NOT ok)
      message(SEND_ERROR "${rel}: includes \"${inc}\", which ${lib} neither owns nor links")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH files n)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) cross a layer")
endif()
message(STATUS "${n} files: every include stays within its layers")
