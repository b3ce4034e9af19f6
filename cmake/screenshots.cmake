# Makes the store screenshots from the game's own offscreen frames:
#   cmake -DGAME=aliftaxi -DSCRIPT=screenshots.txt -DOUT=dir -P screenshots.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy --unset=ALIFTAXI_ASSETS
          ${GAME} --console --render --strict --data-dir ${OUT}/data
  INPUT_FILE ${SCRIPT}
  WORKING_DIRECTORY ${OUT}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE answers
  ERROR_VARIABLE log)
file(REMOVE_RECURSE ${OUT}/data)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "screenshots: the game stopped with ${status}:\n${answers}\n${log}")
endif()
