# cmake -DOUT=file -DASSETS=dir -P font_text.cmake
# Writes the text of every JSON file under ASSETS into OUT, so the font cut
# keeps every character written there (as UTF-8, not as \u escapes).
file(GLOB_RECURSE files ${ASSETS}/*.json)
list(SORT files)
file(WRITE ${OUT} "")
foreach(f IN LISTS files)
  file(READ ${f} text)
  file(APPEND ${OUT} "${text}\n")
endforeach()
