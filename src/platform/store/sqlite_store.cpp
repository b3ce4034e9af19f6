#include <string>

#include "platform/store/kept_values.h"

namespace engine {

// Placeholder until the SQLite file lands: runs in memory and says so.
std::unique_ptr<store> open_store(const std::string& data_dir,
                                  const std::function<void(const std::string&)>& log) {
  if (log) log("store: " + data_dir + "/progress.db not opened yet; progress will not be saved");
  return make_memory_store();
}

}  // namespace engine
