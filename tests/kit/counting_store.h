// A store that counts its commits, so tests can see when progress is kept.
#pragma once

#include <memory>

#include "platform/store/store.h"

namespace engine {

// Wraps a memory store and hands each call on to it, counting commits and checkpoints on the way,
// before their results are known, so failed ones count too.
class counting_store : public store {
 public:
  std::unique_ptr<store> inner = make_memory_store();
  int commits = 0;
  bool has(const std::string& k) const override { return inner->has(k); }
  std::int32_t get_int(const std::string& k, std::int32_t f) const override {
    return inner->get_int(k, f);
  }
  float get_float(const std::string& k, float f) const override { return inner->get_float(k, f); }
  std::optional<stored_value> get(const std::string& k) const override { return inner->get(k); }
  void set_int(const std::string& k, std::int32_t v) override {
    inner->set_int(k, v);
    // Comes after the inner write, so whatever reacts to the change already finds the new value.
    changed(k);
  }
  void set_float(const std::string& k, float v) override {
    inner->set_float(k, v);
    changed(k);
  }
  void delete_all() override {
    inner->delete_all();
    // No single key has changed here, so the name passed on is empty.
    changed("");
  }
  std::vector<std::string> keys() const override { return inner->keys(); }
  bool commit() override {
    ++commits;
    return inner->commit();
  }
  std::uint64_t writes() const override { return inner->writes(); }
  int checkpoints = 0;
  bool checkpoint() override {
    ++checkpoints;
    return inner->checkpoint();
  }
};

}  // namespace engine
