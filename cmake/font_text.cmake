# cmake -DOUT=file -DASSETS=dir -DSOURCES=dir -P font_text.cmake
# Writes the text of every JSON file under ASSETS and every source file under
# SOURCES into OUT, so the font cut keeps every character written there (as
# UTF-8, not as \u escapes).
file(GLOB_RECURSE files ${ASSETS}/*.json ${SOURCES}/*.cpp ${SOURCES}/*.h)
list(SORT files)
file(WRITE ${OUT} "")
foreach(f IN LISTS files)
  file(READ ${f} text)
  file(APPEND ${OUT} "${text}\n")
endforeach()
