# The game's names and addresses, for every build: the desktop entry, the
# metadata, the package, the manual page, the window's class and where a
# player's rating goes.
set(ALIFTAXI_APP_ID "org.alif.aliftaxi" CACHE STRING
    "Reverse-DNS name of the menu entry, icon and AppStream metadata (and the window's class)")
# Where the project lives: the metadata, the package and the manual page name
# these addresses. The others follow the repository unless set.
set(ALIFTAXI_REPO_URL "https://github.com/alif-taxi/aliftaxi" CACHE STRING
    "The project's source repository (AppStream vcs-browser)")
set(ALIFTAXI_WEB_URL "${ALIFTAXI_REPO_URL}" CACHE STRING "Home page")
set(ALIFTAXI_BUGS_URL "${ALIFTAXI_REPO_URL}/issues" CACHE STRING "Where players report faults")
set(ALIFTAXI_SCREENSHOT_URL "${ALIFTAXI_WEB_URL}/screenshots" CACHE STRING
    "Where the published store screenshots (build/desktop/screenshots/) are found")
set(ALIFTAXI_MAINTAINER "The Alif Taxi developers <developers@alif-taxi.org>" CACHE STRING
    "The package's maintainer, name and address")
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/present/window_identity.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS ALIFTAXI_APP_ID="${ALIFTAXI_APP_ID}" ALIFTAXI_WEB_URL="${ALIFTAXI_WEB_URL}")
