// Fonts that are not on disk until asked for: the browser fetches the names
// set the first time a label needs it. No SDL here, so the page's side can
// include it.
#pragma once

namespace engine {

// `path` is where the font is to be written, `file` its name on the site.
// Without a request function every font is expected on disk already.
using font_request_fn = void (*)(const char* path, const char* file);
void set_font_request(font_request_fn request);
// A requested font is now on disk (any thread): labels are drawn again.
void font_arrived();

}  // namespace engine
