# The browser tests, label "web": scripts/web builds the site (the libraries
# once, into the cache folder), then headless Chromium plays it against
# pictures from this build's aliftaxi. They run once, in the default suite;
# the sanitizer preset leaves the label out.
# node comes with Emscripten: scripts/web installs it in the first test, so
# it is looked for when the tests run, not now.
add_test(NAME web.site COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/web)
set_tests_properties(web.site PROPERTIES
  FIXTURES_SETUP web_site LABELS web PROCESSORS 4 TIMEOUT 5400
  ENVIRONMENT "ALIFTAXI_WEB_JOBS=4")
add_test(NAME web.browser
  COMMAND node --test ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/browser.test.mjs)
set_tests_properties(web.browser PROPERTIES
  FIXTURES_REQUIRED web_site LABELS web PROCESSORS 2 TIMEOUT 600
  ENVIRONMENT "ALIFTAXI_DESKTOP=$<TARGET_FILE:aliftaxi>;ALIFTAXI_SITE=${CMAKE_CURRENT_SOURCE_DIR}/build-web/site;ALIFTAXI_SHOTS=${CMAKE_CURRENT_SOURCE_DIR}/build-web/shots")
# One recording, two builds: desktop fixtures replayed in the browser, and a
# browser session replayed on the desktop.
add_test(NAME web.replay
  COMMAND node --test ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/replay.test.mjs)
set_tests_properties(web.replay PROPERTIES
  FIXTURES_REQUIRED web_site LABELS web PROCESSORS 2 TIMEOUT 600
  ENVIRONMENT "ALIFTAXI_DESKTOP=$<TARGET_FILE:aliftaxi>;ALIFTAXI_SITE=${CMAKE_CURRENT_SOURCE_DIR}/build-web/site")
