# cmake -DSITE=dir -DWORKER=sw.js [-DBROTLI=brotli -DGZIP=gzip] -P web_site.cmake
# Finishes the site folder:
# - the game's wasm and asset package get names hashed from their contents
#   (aliftaxi.HASH.wasm, aliftaxi.HASH.data), so a server may keep them
#   forever; index.html preloads those names and site.js maps the plain
#   names to them for the page's loader; so do the names fonts
#   (names-KIND.HASH.ttf), which the page fetches only when a label needs
#   one, and which the service worker therefore keeps when fetched rather
#   than when it installs;
# - SITE/site.js (every file of the site, their sizes and one version hashed
#   from their contents) and SITE/sw.js (the service worker, which caches
#   exactly those files under that version);
# - a Brotli (.br) and a gzip (.gz) copy beside every text and wasm file, for
#   servers that send what the browser accepts (docs/hosting.md).
set(hashed_map "")
set(names_fonts names-latin.ttf names-arabic.ttf names-japanese.ttf)
foreach(plain IN ITEMS aliftaxi.wasm aliftaxi.data ${names_fonts})
  get_filename_component(ext ${plain} LAST_EXT)
  get_filename_component(stem ${plain} NAME_WLE)
  file(SHA256 ${SITE}/${plain} h)
  string(SUBSTRING ${h} 0 12 h)
  set(named "${stem}.${h}${ext}")
  file(GLOB stale ${SITE}/${stem}.*${ext} ${SITE}/${stem}.*${ext}.br ${SITE}/${stem}.*${ext}.gz)
  foreach(old IN LISTS stale)
    get_filename_component(old_name ${old} NAME)
    if(NOT old_name STREQUAL plain AND NOT old_name MATCHES "^${named}")
      file(REMOVE ${old})
    endif()
  endforeach()
  file(COPY_FILE ${SITE}/${plain} ${SITE}/${named} ONLY_IF_DIFFERENT)
  string(APPEND hashed_map "    '${plain}': '${named}',\n")
  file(SIZE ${SITE}/${plain} n)
  string(APPEND plain_sizes "    '${plain}': ${n},\n")
  set(named_${ext} ${named})
endforeach()
file(READ ${SITE}/index.html page)
string(REGEX REPLACE "aliftaxi(\\.[0-9a-f]+)?\\.wasm\"" "${named_.wasm}\"" page "${page}")
string(REGEX REPLACE "aliftaxi(\\.[0-9a-f]+)?\\.data\"" "${named_.data}\"" page "${page}")
file(WRITE ${SITE}/index.html "${page}")

file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(FILTER files EXCLUDE REGEX "\\.(br|gz)$")
# The store's screenshots are for the manifest, not for playing offline.
list(FILTER files EXCLUDE REGEX "^screenshot-")
# The plain-named copies stay for the desktop's tools; the page never asks for them.
list(REMOVE_ITEM files sw.js site.js aliftaxi.wasm aliftaxi.data ${names_fonts})
list(FILTER files EXCLUDE REGEX "^names-[a-z]+\\.[0-9a-f]+\\.ttf$")
list(SORT files)
set(listing "")
set(sizes "")
set(all "")
foreach(f IN LISTS files)
  file(SHA256 ${SITE}/${f} h)
  file(SIZE ${SITE}/${f} n)
  string(APPEND all "${f} ${h}\n")
  string(APPEND listing "    '${f}',\n")
  string(APPEND sizes "    '${f}': ${n},\n")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 version)
file(WRITE ${SITE}/site.js
  "// Made by the build: the site's files and their version.\n"
  "self.aliftaxiSite = {\n  version: '${version}',\n  files: [\n    './',\n${listing}    'site.js',\n  ],\n"
  "  sizes: {\n${sizes}${plain_sizes}  },\n  hashed: {\n${hashed_map}  },\n};\n")
file(READ ${WORKER} worker)
string(REPLACE "@SITE_VERSION@" "${version}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")

# Compressed copies, made again only when their file changed.
if(BROTLI AND GZIP)
  file(GLOB sent RELATIVE ${SITE} ${SITE}/*.html ${SITE}/*.js ${SITE}/*.wasm ${SITE}/*.data
       ${SITE}/*.webmanifest ${SITE}/*.svg ${SITE}/*.json ${SITE}/names-*.*.ttf)
  list(REMOVE_ITEM sent aliftaxi.wasm aliftaxi.data)
  foreach(f IN LISTS sent)
    if(NOT EXISTS ${SITE}/${f}.br OR ${SITE}/${f} IS_NEWER_THAN ${SITE}/${f}.br)
      execute_process(COMMAND ${BROTLI} -f -q 11 -o ${SITE}/${f}.br ${SITE}/${f} RESULT_VARIABLE rc)
      if(rc)
        message(FATAL_ERROR "brotli could not compress ${f}")
      endif()
      execute_process(COMMAND ${GZIP} -9 -n -k -f ${SITE}/${f} RESULT_VARIABLE rc)
      if(rc)
        message(FATAL_ERROR "gzip could not compress ${f}")
      endif()
    endif()
  endforeach()
endif()
