// The values a store holds in memory, and what changed since the last commit.
// Both store kinds share it: reads and writes go here at once, a commit asks
// for the changes and, once they are safely written, marks them committed.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/store/store.h"

namespace engine {

// Two values are the same when they have the same type and the same bits:
// -0.0 differs from 0.0, and a NaN equals only a NaN with the same payload.
bool same_value(const stored_value& a, const stored_value& b);

struct value_change {
  std::string key;
  std::optional<stored_value> value;  // empty: the key is gone (delete-all)
};

class kept_values {
 public:
  // Values already in the file when the store opened; they count as committed.
  explicit kept_values(std::map<std::string, stored_value> loaded = {});

  const stored_value* find(const std::string& key) const;
  void set(const std::string& key, const stored_value& v);
  void delete_all();
  std::vector<std::string> keys() const;

  // What differs from the last commit; a value set and set back is no change.
  std::vector<value_change> changes() const;
  // The changes were written: they become the new committed state.
  void mark_committed();

 private:
  std::map<std::string, stored_value> now_;
  std::map<std::string, stored_value> committed_;
  std::set<std::string> touched_;  // keys written or removed since the last commit
};

// A store over kept values; the file it writes to is a `progress_file`.
class progress_file {
 public:
  virtual ~progress_file() = default;
  // Writes all changes in one transaction; false leaves the file as it was.
  virtual bool write(const std::vector<value_change>& changes) = 0;
  virtual bool checkpoint() { return true; }
  virtual std::string state() const { return "saving"; }
};

// `file` may be null: the store then lives in memory only, and its state
// is "memory: " + `memory_reason`.
std::unique_ptr<store> make_kept_store(std::map<std::string, stored_value> loaded,
                                       std::unique_ptr<progress_file> file,
                                       std::string memory_reason = "no data folder");

}  // namespace engine
