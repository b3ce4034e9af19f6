// One fault found while loading a scene or template file. The bottom of the
// loader: every stage reports through it and needs nothing else.
#pragma once

#include <string>

namespace engine {

struct load_error {
  std::string file;
  std::string path;  // JSON path, e.g. /entities/3/components/0/speed
  int line = 0;      // 0 when not known
  std::string message;
  std::string text() const;  // "file:line: path: message"
};

}  // namespace engine
