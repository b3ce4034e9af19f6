// When the local review service lets a request show its rating dialog, as
// the mobile platforms decide: never again once the player has rated, not
// within 5 launches after "Not now", and at most three times in any year.
// The memory is the service's own (review.txt in the data folder), not the
// game's progress, so a reset of the game's progress does not clear it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class data_folder;

struct review_memory {
  std::int64_t launches = 0;         // app launches seen, this one included
  bool rated = false;                // the player gave stars
  std::int64_t not_now_launch = -1;  // launch of the last "Not now"; -1 none
  std::vector<std::int64_t> shown;   // when the dialog showed, seconds since 1970
};

class review_quota {
 public:
  static constexpr std::int64_t launches_after_not_now = 5;
  static constexpr int shows_per_year = 3;
  static constexpr std::int64_t year_seconds = 365LL * 24 * 60 * 60;

  // An empty path keeps the memory for this process only.
  explicit review_quota(std::string path = "");

  // A new launch of the app; counted once per process.
  void launch();
  bool may_show(std::int64_t now) const;
  void showed(std::int64_t now);
  void rated();
  void not_now();

  const review_memory& memory() const { return memory_; }
  void set_memory(review_memory m) { memory_ = std::move(m); }

  // The file's text and back; unreadable lines are skipped.
  static std::string to_text(const review_memory& m);
  static review_memory from_text(const std::string& text);

 private:
  void save() const;
  bool usable(const std::string& name) const;
  std::string path_;
  std::shared_ptr<data_folder> folder_;  // the file's folder, with its lock; null: memory only
  std::string name_;
  review_memory memory_;
};

}  // namespace engine
