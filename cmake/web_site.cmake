# cmake -DSITE=dir -DWORKER=sw.js -P web_site.cmake
# Writes SITE/site.js (every file of the site, their sizes and one version
# hashed from their contents) and SITE/sw.js (the service worker, which caches
# exactly those files under that version).
file(GLOB files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js site.js)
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
  "  sizes: {\n${sizes}  },\n};\n")
file(READ ${WORKER} worker)
string(REPLACE "@SITE_VERSION@" "${version}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
