# Draws the icon's sizes from the SVG:
#   cmake -DRSVG= -DSVG= -DOUT= -DSIZES=16,32,... -P draw_icons.cmake
string(REPLACE "," ";" SIZES "${SIZES}")
foreach(size IN LISTS SIZES)
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${OUT}/icon-${size}.png ${SVG}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "draw_icons: rsvg-convert failed for ${size}x${size}")
  endif()
endforeach()
