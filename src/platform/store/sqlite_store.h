// Opening progress.db over SQLite, with the file layer named by `vfs`
// (null: the store's own). The game uses open_store(); tests may pass a
// layer that fails on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/store/store.h"

namespace engine {

std::unique_ptr<store> open_sqlite_store(const std::shared_ptr<data_folder>& folder,
                                         const std::function<void(const std::string&)>& log,
                                         const char* vfs);
std::unique_ptr<store> open_sqlite_store(const std::string& data_dir,
                                         const std::function<void(const std::string&)>& log,
                                         const char* vfs);

// The checksum every stored value carries: over its key, its type and its
// 32 bits, so that a changed byte anywhere in a row reads as damage.
std::int64_t value_checksum(const std::string& key, int kind, std::uint32_t bits);

}  // namespace engine
