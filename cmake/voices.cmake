# The spoken names of the 28 letters, made at build time: espeak-ng's Arabic
# voice speaks each name (written in Arabic script, with the vowel marks
# where the plain spelling would be misread), sox trims the silence around
# it, normalises its peak and writes OGG Vorbis to build/assets/voices/
# voice-N.ogg, N being the letter's number 1..28. Nothing of it is kept in
# the repository. scripts/setup.sh installs both tools.

set(ALIFTAXI_VOICE_NAMES
    "أَلِف" "باء" "تاء" "ثاء" "جيم" "حاء" "خاء"
    "دَال" "ذال" "راء" "زاي" "سين" "شين" "صاد"
    "ضاد" "طاء" "ظاء" "عين" "غين" "فاء" "قاف"
    "كاف" "لام" "ميم" "نون" "هاء" "واو" "ياء")
set(ALIFTAXI_VOICE_RATE 130 CACHE STRING "Words per minute of the spoken letter names")

find_program(ALIFTAXI_ESPEAK espeak-ng)
if(NOT ALIFTAXI_ESPEAK)
  message(FATAL_ERROR "voices: espeak-ng not found; install espeak-ng (scripts/setup.sh)")
endif()
execute_process(COMMAND ${ALIFTAXI_ESPEAK} --voices=ar OUTPUT_VARIABLE espeak_voices ERROR_QUIET)
if(NOT espeak_voices MATCHES "\n *[0-9]+ +ar ")
  message(FATAL_ERROR "voices: espeak-ng has no Arabic voice (ar); reinstall espeak-ng-data (scripts/setup.sh)")
endif()
find_program(ALIFTAXI_SOX sox)
if(NOT ALIFTAXI_SOX)
  message(FATAL_ERROR "voices: sox not found; install sox (scripts/setup.sh)")
endif()
execute_process(COMMAND ${ALIFTAXI_SOX} -h OUTPUT_VARIABLE sox_help ERROR_QUIET)
if(NOT sox_help MATCHES "AUDIO FILE FORMATS:[^\n]* ogg ")
  message(FATAL_ERROR "voices: sox cannot write OGG Vorbis; install libsox-fmt-base (scripts/setup.sh)")
endif()

set(voice_dir ${CMAKE_CURRENT_BINARY_DIR}/assets/voices)
set(voice_work ${CMAKE_CURRENT_BINARY_DIR}/voices)
set(voice_outputs)
set(n 0)
foreach(name IN LISTS ALIFTAXI_VOICE_NAMES)
  math(EXPR n "${n} + 1")
  set(wav ${voice_work}/voice-${n}.wav)
  set(out ${voice_dir}/voice-${n}.ogg)
  # Silence is trimmed at a low threshold so that a soft final consonant
  # (the f of alif) is kept.
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${voice_work} ${voice_dir}
    COMMAND ${ALIFTAXI_ESPEAK} -v ar -s ${ALIFTAXI_VOICE_RATE} -w ${wav} ${name}
    COMMAND ${ALIFTAXI_SOX} ${wav} -C 3 ${out} silence 1 0.01 0.1% reverse silence 1 0.01 0.1% reverse
            norm -1
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/voices.cmake
    COMMENT "Speaking letter ${n}"
    VERBATIM)
  list(APPEND voice_outputs ${out})
endforeach()
add_custom_target(aliftaxi_voices ALL DEPENDS ${voice_outputs})
add_dependencies(aliftaxi_assets aliftaxi_voices)
