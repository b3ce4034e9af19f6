// The first stage of loading: a JSON text parsed once, bounded in depth, with
// the line of every value at hand (the line map is made on the first error
// that needs it).
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/load_error.h"

namespace engine {

using json = nlohmann::json;

class json_source {
 public:
  // Parses `text` as file `file`; false with one error naming the line of the fault.
  bool parse(std::string file, std::string text, std::vector<load_error>& errors);
  const json& root() const { return root_; }
  const std::string& file() const { return file_; }
  // The line the value at JSON path `path` starts on; 0 when not known.
  int line_of(const std::string& path) const;

 private:
  std::string file_;
  std::string text_;
  json root_;
  mutable std::optional<std::map<std::string, int>> lines_;
};

// A key as it stands in a JSON path ("~" and "/" escaped).
std::string escape_key(const std::string& k);

}  // namespace engine
