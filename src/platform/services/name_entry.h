// A line of text the player types (the ranking board's player name): typed
// text is added, Backspace takes the last whole character, and the line
// never grows past a byte limit or takes control characters.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

class name_entry {
 public:
  explicit name_entry(std::size_t max_bytes = 48) : max_(max_bytes) {}

  void start(std::string text) { text_ = std::move(text); }
  void type(const std::string& utf8);
  void backspace();
  const std::string& text() const { return text_; }

 private:
  std::size_t max_;
  std::string text_;
};

}  // namespace engine
