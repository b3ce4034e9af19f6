/*
 * Keeps a store's values in two maps, the live ones and those last committed, with the set of keys
 * touched in between. A write changes the live map at once. A commit compares the two maps for the
 * touched keys only, hands the differences to the progress file and, once that succeeds, brings
 * the committed map up to date; a failed write leaves both maps and the set as they were, so the
 * next commit tries again. Without a file the same path runs and the values last as long as the
 * store object.
 */
#include "platform/store/kept_values.h"

#include <cstdint>
#include <utility>

#include "platform/base/std_compat.h"

namespace engine {

bool same_value(const stored_value& a, const stored_value& b) {
  if (a.index() != b.index()) return false;
  if (const auto* i = std::get_if<std::int32_t>(&a)) return *i == std::get<std::int32_t>(b);
  // Comparing bits instead of using == keeps a NaN that is stored again from counting as a change,
  // and lets -0.0 written over 0.0 reach the file.
  return compat::bit_cast<std::uint32_t>(std::get<float>(a)) ==
         compat::bit_cast<std::uint32_t>(std::get<float>(b));
}

// now_ is declared before committed_, so it is copied before `loaded` is moved from; with the
// members swapped it would copy a moved-from map.
kept_values::kept_values(std::map<std::string, stored_value> loaded)
    : now_(loaded), committed_(std::move(loaded)) {}

// The pointer leads into now_: it survives set(), which may change the value behind it, but not
// delete_all().
const stored_value* kept_values::find(const std::string& key) const {
  auto it = now_.find(key);
  return it == now_.end() ? nullptr : &it->second;
}

void kept_values::set(const std::string& key, const stored_value& v) {
  auto [it, added] = now_.try_emplace(key, v);
  if (!added) {
    if (same_value(it->second, v)) return;  // the common per-frame rewrite: nothing to do
    it->second = v;
  }
  touched_.insert(key);
}

void kept_values::delete_all() {
  for (const auto& [key, v] : now_) touched_.insert(key);
  now_.clear();
}

std::vector<std::string> kept_values::keys() const {
  std::vector<std::string> out;
  out.reserve(now_.size());
  for (const auto& [key, v] : now_) out.push_back(key);
  return out;
}

// A key set from 5 to 6 and back to 5 is in touched_ but yields nothing here, and so does one
// added and deleted between two commits. The result is in key order.
std::vector<value_change> kept_values::changes() const {
  std::vector<value_change> out;
  for (const auto& key : touched_) {
    auto now = now_.find(key);
    auto old = committed_.find(key);
    bool has_now = now != now_.end();
    bool had = old != committed_.end();
    if (!has_now && !had) continue;
    if (has_now && had && same_value(now->second, old->second)) continue;
    out.push_back({key, has_now ? std::optional<stored_value>(now->second) : std::nullopt});
  }
  return out;
}

// Takes what now_ holds at this moment, not the list changes() returned, so nothing may be set
// between the two calls: it would count as written without being in the file.
void kept_values::mark_committed() {
  for (const auto& key : touched_) {
    auto now = now_.find(key);
    if (now == now_.end()) {
      committed_.erase(key);
    } else {
      committed_.insert_or_assign(key, now->second);
    }
  }
  touched_.clear();
}

namespace {

class kept_store final : public store {
 public:
  kept_store(std::map<std::string, stored_value> loaded, std::unique_ptr<progress_file> file,
             std::string memory_reason)
      : values_(std::move(loaded)), file_(std::move(file)), reason_(std::move(memory_reason)) {}

  bool has(const std::string& key) const override { return values_.find(key) != nullptr; }

  std::int32_t get_int(const std::string& key, std::int32_t fallback) const override {
    const auto* v = values_.find(key);
    // get_if gives null for the other type, so a float kept under this key reads as the fallback
    // and is not converted.
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : fallback;
  }

  float get_float(const std::string& key, float fallback) const override {
    const auto* v = values_.find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
  }

  std::optional<stored_value> get(const std::string& key) const override {
    const auto* v = values_.find(key);
    return v ? std::optional<stored_value>(*v) : std::nullopt;
  }

  void set_int(const std::string& key, std::int32_t v) override {
    values_.set(key, v);
    changed(key);
  }
  void set_float(const std::string& key, float v) override {
    values_.set(key, v);
    changed(key);
  }
  void delete_all() override {
    values_.delete_all();
    changed("");
  }
  std::vector<std::string> keys() const override { return values_.keys(); }

  bool commit() override {
    auto changes = values_.changes();
    if (changes.empty()) {
      values_.mark_committed();  // only set-and-set-back writes: forget them
      return true;
    }
    if (file_ && !file_->write(changes)) return false;  // stays pending for the next commit
    values_.mark_committed();
    ++writes_;
    return true;
  }

  std::uint64_t writes() const override { return writes_; }
  bool checkpoint() override { return file_ ? file_->checkpoint() : true; }
  std::string state() const override { return file_ ? file_->state() : "memory: " + reason_; }

 private:
  kept_values values_;
  std::unique_ptr<progress_file> file_;
  std::string reason_;
  std::uint64_t writes_ = 0;
};

}  // namespace

std::unique_ptr<store> make_kept_store(std::map<std::string, stored_value> loaded,
                                       std::unique_ptr<progress_file> file,
                                       std::string memory_reason) {
  return std::make_unique<kept_store>(std::move(loaded), std::move(file), std::move(memory_reason));
}

std::unique_ptr<store> make_memory_store() { return make_kept_store({}, nullptr); }

}  // namespace engine
