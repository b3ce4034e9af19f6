#include "platform/web/names_fonts.h"

#include <emscripten.h>

#include "platform/present/font_request.h"

namespace engine {
namespace {

// The file comes under its content-hashed name from the site's list, so the
// service worker keeps it once fetched and a new build fetches the new one.
// clang-format off
EM_JS(void, page_fetch_font, (const char* path, const char* file), {
  const to = UTF8ToString(path);
  const name = UTF8ToString(file);
  const hashed = (self.aliftaxiSite && self.aliftaxiSite.hashed) || {};
  fetch(hashed[name] || name)
    .then((r) => {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    })
    .then((bytes) => {
      FS.mkdirTree(to.substring(0, to.lastIndexOf('/')));
      FS.writeFile(to, new Uint8Array(bytes));
      Module._aliftaxi_font_arrived();
    })
    .catch((e) => console.warn('names font ' + name + ': ' + e.message));
});
// clang-format on

void request(const char* path, const char* file) { page_fetch_font(path, file); }

}  // namespace

void fetch_names_fonts_on_demand() { set_font_request(request); }

}  // namespace engine

extern "C" EMSCRIPTEN_KEEPALIVE void aliftaxi_font_arrived() { engine::font_arrived(); }
