# The Windows build: Debian's mingw-w64 (posix threads, so that std::mutex and
# std::jthread exist), with the libraries scripts/win-libs builds from Debian's
# source packages into a cache folder (ALIFTAXI_WIN_LIBS). Programs built here
# run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

# try_compile projects read this file again: hand them the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALIFTAXI_WIN_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${ALIFTAXI_WIN_LIBS})
if(ALIFTAXI_WIN_LIBS)
  list(APPEND CMAKE_PREFIX_PATH ${ALIFTAXI_WIN_LIBS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthread linked in: no DLLs of theirs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

find_program(ALIFTAXI_WINE NAMES wine wine64)
if(ALIFTAXI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ALIFTAXI_WINE})
endif()
