# The game for the browser (preset web, built by scripts/web): the same
# libraries as the desktop, linked with the browser's entry point into
# build-web/site/, a static folder any web server can serve as it is.
#   aliftaxi.js, aliftaxi.wasm   the game (the page loads the wasm as aliftaxi.HASH.wasm)
#   aliftaxi.data, assets.js     the assets (scenes, art, sounds, fonts, voices) and their loader
#                                (the page loads aliftaxi.HASH.data)
#   FILE.br, FILE.gz             Brotli and gzip copies of every text and wasm file
#   index.html, app.js, pre.js   the page, its loader and the saves in IndexedDB
#   sw.js, site.js               the offline copy: the service worker and the list it caches
#   manifest.webmanifest, icons  the installable app

set(web_page ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/web/page)
set(web_site ${CMAKE_CURRENT_BINARY_DIR}/site)
file(MAKE_DIRECTORY ${web_site})

# The desktop program is not built here; the browser has its own entry point.
set_target_properties(aliftaxi PROPERTIES EXCLUDE_FROM_ALL TRUE)
add_executable(aliftaxi_browser app/web_main.cpp)
target_link_libraries(aliftaxi_browser PRIVATE aliftaxi_web aliftaxi_game)
set_target_properties(aliftaxi_browser PROPERTIES OUTPUT_NAME aliftaxi SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${web_site})
target_link_options(aliftaxi_browser PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web -lidbfs.js
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_aliftaxi_console,_aliftaxi_overlay,_aliftaxi_replay,_aliftaxi_fetch_done,_aliftaxi_signed,_aliftaxi_font_arrived -sEXPORTED_RUNTIME_METHODS=ccall,FS
  "SHELL:--pre-js ${web_page}/pre.js" "SHELL:--pre-js ${web_page}/online.js"
  # SDL's audio needs these JavaScript helpers; a response file keeps their $ intact.
  "@${web_page}/link.rsp")
set_property(TARGET aliftaxi_browser APPEND PROPERTY LINK_DEPENDS ${web_page}/pre.js ${web_page}/online.js ${web_page}/link.rsp)

# The assets as one preloaded package, made once they are all in build-web/assets.
add_custom_command(
  OUTPUT ${web_site}/aliftaxi.data ${web_site}/assets.js
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
          ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager ${web_site}/aliftaxi.data
          --preload ${CMAKE_CURRENT_BINARY_DIR}/assets@/assets --js-output=${web_site}/assets.js
          --exclude "${CMAKE_CURRENT_BINARY_DIR}/assets/fonts/names/*"
  DEPENDS ${ALIFTAXI_ASSET_STAMP} ${font_outputs} ${voice_outputs}
  COMMENT "Packing the assets for the browser")
# The names fonts stay out of the package: the page fetches one only when a
# label needs it (src/platform/web/names_fonts.h), as names-KIND.HASH.ttf.
set(web_names_fonts)
foreach(kind IN ITEMS latin arabic japanese)
  add_custom_command(OUTPUT ${web_site}/names-${kind}.ttf
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/assets/fonts/names/${kind}.ttf
            ${web_site}/names-${kind}.ttf
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/assets/fonts/names/${kind}.ttf)
  list(APPEND web_names_fonts ${web_site}/names-${kind}.ttf)
endforeach()
add_custom_target(aliftaxi_web_assets DEPENDS ${web_site}/aliftaxi.data ${web_names_fonts})
add_dependencies(aliftaxi_web_assets aliftaxi_assets)

# The icons, drawn from the desktop's SVG.
find_program(ALIFTAXI_RSVG_CONVERT rsvg-convert REQUIRED)
set(web_icons ${web_site}/icon.svg)
add_custom_command(OUTPUT ${web_site}/icon.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg ${web_site}/icon.svg
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg)
foreach(size IN ITEMS 192 512)
  add_custom_command(OUTPUT ${web_site}/icon-${size}.png
    COMMAND ${ALIFTAXI_RSVG_CONVERT} -w ${size} -h ${size} -o ${web_site}/icon-${size}.png
            ${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/desktop/aliftaxi.svg
    COMMENT "Drawing the ${size}x${size} icon for the browser")
  list(APPEND web_icons ${web_site}/icon-${size}.png)
endforeach()

# The launcher icon that fills any mask, and the store's screenshots.
add_custom_command(OUTPUT ${web_site}/icon-maskable-512.png
  COMMAND ${ALIFTAXI_RSVG_CONVERT} -w 512 -h 512 -o ${web_site}/icon-maskable-512.png
          ${web_page}/icon-maskable.svg
  DEPENDS ${web_page}/icon-maskable.svg
  COMMENT "Drawing the maskable icon for the browser")
list(APPEND web_icons ${web_site}/icon-maskable-512.png)

# The page's own files, then the list the service worker caches, with a
# version that changes whenever any of them does.
set(web_page_files index.html app.js manifest.webmanifest
  screenshot-title.png screenshot-shooter.png screenshot-taxi.png)
set(web_copied)
foreach(f IN LISTS web_page_files)
  add_custom_command(OUTPUT ${web_site}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${web_page}/${f} ${web_site}/${f}
    DEPENDS ${web_page}/${f})
  list(APPEND web_copied ${web_site}/${f})
endforeach()
find_program(ALIFTAXI_BROTLI brotli REQUIRED)
find_program(ALIFTAXI_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${web_site}/sw.js ${web_site}/site.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${web_site} -DWORKER=${web_page}/sw.js
          -DBROTLI=${ALIFTAXI_BROTLI} -DGZIP=${ALIFTAXI_GZIP}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_site.cmake
  DEPENDS aliftaxi_browser ${web_site}/aliftaxi.data ${web_site}/assets.js ${web_copied} ${web_icons}
          ${web_names_fonts}
          ${web_page}/sw.js ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_site.cmake
  COMMENT "Listing and compressing the site")
add_custom_target(aliftaxi_site ALL DEPENDS ${web_site}/sw.js)
add_dependencies(aliftaxi_site aliftaxi_browser aliftaxi_web_assets)

# The start-up benchmark's reference: the smallest SDL2 page, from the same
# SDL2 build, in build-web/minimal/ (bench/web_minimal).
set(web_minimal ${CMAKE_CURRENT_BINARY_DIR}/minimal)
file(MAKE_DIRECTORY ${web_minimal})
add_executable(aliftaxi_minimal_page bench/web_minimal/minimal.cpp)
target_link_libraries(aliftaxi_minimal_page PRIVATE SDL2::SDL2)
set_target_properties(aliftaxi_minimal_page PROPERTIES OUTPUT_NAME minimal SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${web_minimal})
target_link_options(aliftaxi_minimal_page PRIVATE -sENVIRONMENT=web "@${web_page}/link.rsp")
add_custom_command(OUTPUT ${web_minimal}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/bench/web_minimal/index.html ${web_minimal}/index.html
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/web_minimal/index.html)
add_custom_target(aliftaxi_minimal_site ALL DEPENDS ${web_minimal}/index.html)
add_dependencies(aliftaxi_minimal_site aliftaxi_minimal_page)
