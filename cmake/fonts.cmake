# Fonts for Latin, Arabic and Japanese labels come from Debian's font packages
# (scripts/setup.sh installs them) and are cut down at build time to the
# characters the game shows: every character written in assets/**/*.json and
# in the game's sources (labels such as "メンタル:"), printable ASCII, the
# ellipsis, the Arabic letters and the kana. The results go to
# build/assets/fonts with their licences beside them.
#
# Players' names can hold any letter, so a second set, build/assets/fonts/names,
# holds whole blocks: Latin-1 Supplement and Latin Extended-A (José, Müller,
# Łukasz), the whole Arabic block with its supplement and presentation forms
# (hamza forms, harakat, Persian and Urdu letters) and the kanji, kana and
# full-width forms. The game opens it only when a label holds a character its
# own cut lacks; the browser leaves it out of the asset package and fetches it
# then (cmake/web.cmake).

set(ALIFTAXI_FONT_LATIN /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
    CACHE FILEPATH "Font for Latin labels")
set(ALIFTAXI_FONT_JAPANESE /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
    CACHE FILEPATH "Font for Japanese labels")
if(EXISTS /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf)
  set(arabic_default /usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf)
else()
  set(arabic_default /usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf)
endif()
set(ALIFTAXI_FONT_ARABIC ${arabic_default} CACHE FILEPATH "Font for Arabic labels")
# The fonts' licences travel beside them (the repository's LICENSES/ holds them).
set(ALIFTAXI_FONT_LICENSES
    ${CMAKE_CURRENT_SOURCE_DIR}/LICENSES/OFL-1.1.txt=LICENSE-Noto.txt
    ${CMAKE_CURRENT_SOURCE_DIR}/LICENSES/IPA.txt=LICENSE-IPAfont.txt)

foreach(font IN ITEMS ALIFTAXI_FONT_LATIN ALIFTAXI_FONT_ARABIC ALIFTAXI_FONT_JAPANESE)
  if(NOT EXISTS "${${font}}")
    message(FATAL_ERROR "fonts: ${font} not found at ${${font}}; install fonts-noto-core and "
                        "fonts-ipafont-gothic (scripts/setup.sh) or set ${font}")
  endif()
endforeach()
foreach(pair IN LISTS ALIFTAXI_FONT_LICENSES)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 licence)
  if(NOT EXISTS "${licence}")
    message(FATAL_ERROR "fonts: licence file ${licence} not found")
  endif()
endforeach()

find_program(ALIFTAXI_PYFTSUBSET pyftsubset)
if(NOT ALIFTAXI_PYFTSUBSET)
  message(FATAL_ERROR "fonts: pyftsubset not found; install fonttools (scripts/setup.sh)")
endif()

set(font_dir ${CMAKE_CURRENT_BINARY_DIR}/assets/fonts)
set(font_text ${CMAKE_CURRENT_BINARY_DIR}/font_text.txt)
file(GLOB_RECURSE font_json CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/*.json
     ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/*.h)
add_custom_command(
  OUTPUT ${font_text}
  COMMAND ${CMAKE_COMMAND} -DOUT=${font_text} -DASSETS=${CMAKE_CURRENT_SOURCE_DIR}/assets
          -DSOURCES=${CMAKE_CURRENT_SOURCE_DIR}/src
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/font_text.cmake
  DEPENDS ${font_json} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/font_text.cmake
  COMMENT "Gathering the characters the game shows")

set(font_outputs)
set(font_unicodes "U+0020-007E,U+00A0,U+2026,U+0627-064A,U+060C,U+061F,U+0660-0669,U+3000-303F,U+3040-309F,U+30A0-30FF,U+FF01-FF5E")
foreach(kind IN ITEMS latin arabic japanese)
  string(TOUPPER ${kind} upper)
  set(out ${font_dir}/${kind}.ttf)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${font_dir}
    COMMAND ${ALIFTAXI_PYFTSUBSET} ${ALIFTAXI_FONT_${upper}} --output-file=${out}
            --text-file=${font_text} --unicodes=${font_unicodes} --layout-features=*
            --name-IDs=* --notdef-outline
    DEPENDS ${ALIFTAXI_FONT_${upper}} ${font_text}
    COMMENT "Subsetting the ${kind} font")
  list(APPEND font_outputs ${out})
endforeach()
set(names_dir ${font_dir}/names)
set(names_unicodes_latin "U+0020-007E,U+00A0-017F")
set(names_unicodes_arabic "U+0020,U+00A0,U+0600-06FF,U+0750-077F,U+200C-200F,U+FB50-FDFF,U+FE70-FEFF")
set(names_unicodes_japanese "U+0020-007E,U+3000-30FF,U+3400-4DBF,U+4E00-9FFF,U+F900-FAFF,U+FF00-FFEF")
set(names_font_outputs)
foreach(kind IN ITEMS latin arabic japanese)
  string(TOUPPER ${kind} upper)
  set(out ${names_dir}/${kind}.ttf)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${names_dir}
    COMMAND ${ALIFTAXI_PYFTSUBSET} ${ALIFTAXI_FONT_${upper}} --output-file=${out}
            --unicodes=${names_unicodes_${kind}} --layout-features=* --name-IDs=* --notdef-outline
    DEPENDS ${ALIFTAXI_FONT_${upper}}
    COMMENT "Subsetting the ${kind} names font")
  list(APPEND names_font_outputs ${out})
endforeach()
foreach(dir IN ITEMS ${font_dir} ${names_dir})
  foreach(pair IN LISTS ALIFTAXI_FONT_LICENSES)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 licence)
    list(GET pair 1 name)
    add_custom_command(
      OUTPUT ${dir}/${name}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${licence} ${dir}/${name}
      DEPENDS ${licence})
    list(APPEND font_outputs ${dir}/${name})
  endforeach()
endforeach()
list(APPEND font_outputs ${names_font_outputs})
add_custom_target(aliftaxi_fonts ALL DEPENDS ${font_outputs})
add_dependencies(aliftaxi_assets aliftaxi_fonts)
