/*
 * Scans SVG text for elements the rasteriser would leave out and for the lack of an svg element.
 * check_art works on a copy from without_comments, steps from one '<' to the next and compares the
 * element name found there; it is a plain text scan, not an XML parse.
 */
#include "platform/present/art.h"

#include <array>
#include <cctype>
#include <string_view>

namespace engine {
namespace {

// Text with comments and CDATA blanked, so a mention there is not an element.
std::string without_comments(const std::string& s) {
  std::string out = s;
  const std::array<std::pair<std::string_view, std::string_view>, 2> spans{
      {{"<!--", "-->"}, {"<![CDATA[", "]]>"}}};
  for (auto [open, close] : spans) {
    std::size_t at = 0;
    while ((at = out.find(open, at)) != std::string::npos) {
      std::size_t end = out.find(close, at + open.size());
      // An unclosed span runs to the end of the text, so everything after its opener is blanked.
      end = end == std::string::npos ? out.size() : end + close.size();
      for (std::size_t i = at; i < end; ++i) out[i] = ' ';
      at = end;
    }
  }
  return out;
}

bool name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
         c == ':';
}

}  // namespace

bool check_art(const std::string& svg_text, std::string& why) {
  const std::string text = without_comments(svg_text);
  bool has_svg = false;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && name_char(text[end])) ++end;
    std::string_view name(text.data() + at + 1, end - at - 1);
    // A namespace prefix is dropped, so svg:text is caught as text; a closing tag gives an empty
    // name, as '/' is not a name character.
    if (auto colon = name.rfind(':'); colon != std::string_view::npos)
      name.remove_prefix(colon + 1);
    if (name == "svg") has_svg = true;
    for (std::string_view banned : {"text", "tspan", "textPath", "use"}) {
      if (name == banned) {
        why = "uses <" + std::string(banned) + ">, which the rasteriser drops; draw it with paths";
        return false;
      }
    }
  }
  if (!has_svg) {
    why = "has no <svg> element";
    return false;
  }
  return true;
}

}  // namespace engine
