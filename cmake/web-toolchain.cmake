# The browser build: Debian's Emscripten, with the libraries scripts/web builds
# from Debian's source packages into a cache folder (ALIFTAXI_WEB_LIBS).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(NOT ALIFTAXI_WEB_LIBS)
  message(FATAL_ERROR "web: ALIFTAXI_WEB_LIBS is not set; build with scripts/web, which builds "
                      "the libraries and passes their folder")
endif()
# try_compile projects (FindThreads...) read this file again: hand them the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALIFTAXI_WEB_LIBS)
# Ours first: the sysroot holds a stub SDL2 config for the Emscripten port we do not use.
list(PREPEND CMAKE_FIND_ROOT_PATH ${ALIFTAXI_WEB_LIBS})
list(APPEND CMAKE_PREFIX_PATH ${ALIFTAXI_WEB_LIBS})
# C++ exceptions are off by default in Emscripten; the loaders catch parse errors.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
