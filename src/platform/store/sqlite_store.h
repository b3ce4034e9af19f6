// Opening progress.db over SQLite, with the file layer named by `vfs`
// (null: the system's own). The game uses open_store(); tests may pass a
// layer that fails on demand.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/store/store.h"

namespace engine {

std::unique_ptr<store> open_sqlite_store(const std::string& data_dir,
                                         const std::function<void(const std::string&)>& log,
                                         const char* vfs);

}  // namespace engine
