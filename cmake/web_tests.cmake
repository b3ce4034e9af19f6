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
# One browser test file as test web.NAME, after the site is built; TRIES 2
# runs it once more, with fresh pages, before it counts as failed.
function(aliftaxi_web_test name file processors timeout)
  cmake_parse_arguments(arg "" "TRIES" "" ${ARGN})
  set(run node --test ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/${file})
  if(arg_TRIES EQUAL 2)
    set(run sh -c "node --test \"$0\" || node --test \"$0\"" ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/${file})
  endif()
  add_test(NAME web.${name} COMMAND ${run})
  set_tests_properties(web.${name} PROPERTIES
    FIXTURES_REQUIRED web_site LABELS web PROCESSORS ${processors} TIMEOUT ${timeout}
    ENVIRONMENT "ALIFTAXI_DESKTOP=$<TARGET_FILE:aliftaxi>;ALIFTAXI_SITE=${CMAKE_CURRENT_SOURCE_DIR}/build-web/site;ALIFTAXI_SHOTS=${CMAKE_CURRENT_SOURCE_DIR}/build-web/shots")
endfunction()
aliftaxi_web_test(browser browser.test.mjs 2 600)
# One recording, two builds: desktop fixtures replayed in the browser, and a
# browser session replayed on the desktop.
aliftaxi_web_test(replay replay.test.mjs 2 600)
# Two browser players on a local ranking service (scripts/ranking-server on a
# free loopback port): runs sent, verified by rankd's replay, shown in order.
# Two pages played on the keys at once on a busy machine now and then make a
# run that hits nothing, which has no best to send: tried twice.
aliftaxi_web_test(online online.test.mjs 4 2400 TRIES 2)
