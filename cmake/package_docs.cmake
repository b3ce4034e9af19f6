# The Debian package's documents, written into OUT:
#   copyright     DEP-5, with the full text of every licence in the repository
#   changelog.gz  one entry for this version, dated as its release
#   cmake -DSOURCE=… -DOUT=… -DVERSION=… -DDATE=YYYY-MM-DD -DREPO_URL=… -DMAINTAINER=… -P package_docs.cmake

# A licence text as a DEP-5 paragraph body: every line indented, blank lines as " .".
function(dep5_text file out_var)
  file(STRINGS ${file} lines ENCODING UTF-8)
  set(body "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endforeach()
  set(${out_var} "${body}" PARENT_SCOPE)
endfunction()

dep5_text(${SOURCE}/LICENSE expat)
dep5_text(${SOURCE}/LICENSES/OFL-1.1.txt ofl)
dep5_text(${SOURCE}/LICENSES/IPA.txt ipa)
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Alif Taxi
Upstream-Contact: ${MAINTAINER}
Source: ${REPO_URL}

Files: *
Copyright: 2026 The Alif Taxi developers
License: Expat

Files: usr/share/aliftaxi/fonts/latin.ttf usr/share/aliftaxi/fonts/arabic.ttf
 usr/share/aliftaxi/fonts/names/latin.ttf usr/share/aliftaxi/fonts/names/arabic.ttf
Copyright: 2010-2020 Google Inc.
 2015-2020 Google LLC.
License: OFL-1.1

Files: usr/share/aliftaxi/fonts/japanese.ttf usr/share/aliftaxi/fonts/names/japanese.ttf
Copyright: 2020-2021 Japanese Character Information Technology Promotion Council (CITPC)
License: IPA

License: Expat
${expat}
License: OFL-1.1
${ofl}
License: IPA
${ipa}")

# RFC 2822 date of the release, at noon UTC.
execute_process(COMMAND date -u -R -d "${DATE} 12:00:00" OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "package docs: cannot read the date ${DATE}")
endif()
file(WRITE ${OUT}/changelog
"aliftaxi (${VERSION}) unstable; urgency=medium

  * Release ${VERSION}: see the release notes in the AppStream metadata.

 -- ${MAINTAINER}  ${stamp}
")
execute_process(COMMAND gzip -9nf ${OUT}/changelog RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "package docs: gzip failed")
endif()
