// The persistent store of saved progress: typed 32-bit integers and floats
// under case-sensitive string keys. Writes are visible at once to later reads;
// commit() writes what changed since the last commit in one transaction and
// touches no file when nothing changed. Nothing here throws into the game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using stored_value = std::variant<std::int32_t, float>;

class store {
 public:
  virtual ~store() = default;

  virtual bool has(const std::string& key) const = 0;
  // A missing key, or one that holds the other type, reads as `fallback`.
  virtual std::int32_t get_int(const std::string& key, std::int32_t fallback = 0) const = 0;
  virtual float get_float(const std::string& key, float fallback = 0.0f) const = 0;
  virtual std::optional<stored_value> get(const std::string& key) const = 0;
  virtual void set_int(const std::string& key, std::int32_t v) = 0;
  virtual void set_float(const std::string& key, float v) = 0;
  virtual void delete_all() = 0;
  virtual std::vector<std::string> keys() const = 0;  // sorted

  // End of frame: persist pending changes. Returns false when writing failed
  // (the changes stay pending and are tried again at the next commit).
  virtual bool commit() = 0;
  // How many commits actually wrote to the file (for tests and benchmarks).
  virtual std::uint64_t writes() const = 0;
};

// Kept in memory only; used by unit tests and when the data folder cannot be written.
std::unique_ptr<store> make_memory_store();

// progress.db in `data_dir` over SQLite in WAL mode. A damaged or unreadable
// file is renamed aside (kept), a fresh store starts and `log` gets one line.
// When the folder cannot be written at all, the store runs in memory and says so.
std::unique_ptr<store> open_store(const std::string& data_dir,
                                  const std::function<void(const std::string&)>& log);

}  // namespace engine
