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

class data_folder;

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

  // Moves what the commits wrote into the main file, so a game killed later
  // (a phone ends a background app) leaves at most the commits since then
  // in the file's log. The app calls it when it goes to the background or
  // loses focus; the store also does it itself after 30 s of committing.
  virtual bool checkpoint() { return true; }
  // "saving" while commits reach the disk, else "memory: REASON" (read-only,
  // another copy holds the folder, disk full, ...).
  virtual std::string state() const { return "saving"; }

  // Told the key of every value set (empty: every value deleted) as it is
  // set, so a reader such as the window's settings re-reads only on a
  // change. One watcher; an empty one stops it.
  void watch(std::function<void(const std::string& key)> w) { watcher_ = std::move(w); }
  bool watched() const { return static_cast<bool>(watcher_); }

 protected:
  void changed(const std::string& key) const {
    if (watcher_) watcher_(key);
  }

 private:
  std::function<void(const std::string&)> watcher_;
};

// Kept in memory only; used by unit tests and when the data folder cannot be written.
std::unique_ptr<store> make_memory_store();

// progress.db in the data folder over SQLite in WAL mode. A damaged file is
// moved aside (kept), a fresh store starts and `log` gets one line. A file
// out of reach (read-only, another copy of the game holds the folder, a link
// in its place) is never renamed: its values are read, play goes on in
// memory on top of them, and `log` says why nothing is saved.
std::unique_ptr<store> open_store(const std::shared_ptr<data_folder>& folder,
                                  const std::function<void(const std::string&)>& log);
// The same, opening the folder `data_dir` for itself.
std::unique_ptr<store> open_store(const std::string& data_dir,
                                  const std::function<void(const std::string&)>& log);

}  // namespace engine
