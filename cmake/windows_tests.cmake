# The Windows tests, label "windows": scripts/windows builds the game for
# Windows (the libraries once, into the cache folder) with its own test
# programs in build-win/; then that build's suite runs under Wine, and the
# installer and the window are tried against this build's Linux game. They
# run once, in the default suite; the sanitizer preset leaves the label out.
set(win_build ${CMAKE_CURRENT_SOURCE_DIR}/build-win)
set(win_work ${CMAKE_CURRENT_BINARY_DIR}/windows)
add_test(NAME windows.build COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/windows)
set_tests_properties(windows.build PROPERTIES
  FIXTURES_SETUP windows_build LABELS windows PROCESSORS 4 TIMEOUT 5400
  ENVIRONMENT "ALIFTAXI_WIN_JOBS=4")
# The Windows build's own tests under Wine: the unit suites that need no
# window, the console scenarios, the command line, the replay fixtures'
# state hashes and the saves' reliability cases. The include checks read the
# sources, not the build, and run with the Linux suite (a Windows build links
# no online client, so its layer list is narrower than the code it reads).
add_test(NAME windows.suite
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/suite.sh ${win_build} -j2 -E "^build[.]include")
set_tests_properties(windows.suite PROPERTIES
  FIXTURES_REQUIRED windows_build LABELS windows PROCESSORS 2 TIMEOUT 3600)
add_test(NAME windows.installed_game
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/installed_game.sh
          ${win_build}/aliftaxi-${PROJECT_VERSION}-setup.exe $<TARGET_FILE:aliftaxi>
          ${PROJECT_BINARY_DIR}/assets ${win_work}/installed)
set_tests_properties(windows.installed_game PROPERTIES
  FIXTURES_REQUIRED windows_build LABELS windows TIMEOUT 600 SKIP_RETURN_CODE 77)
add_test(NAME windows.window
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows/window.sh ${win_build}/dist/aliftaxi.exe
          $<TARGET_FILE:aliftaxi> ${PROJECT_BINARY_DIR}/assets ${win_work}/window)
set_tests_properties(windows.window PROPERTIES
  FIXTURES_REQUIRED windows_build LABELS windows TIMEOUT 300 SKIP_RETURN_CODE 77)
