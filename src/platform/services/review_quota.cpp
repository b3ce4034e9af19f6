#include "platform/services/review_quota.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>

#include "platform/base/utf8_path.h"
#include "platform/store/data_folder.h"
#include "platform/store/plain_files.h"

namespace engine {

namespace {
namespace fs = std::filesystem;
constexpr long long largest_file = 64 * 1024;  // a few lines; more is not the game's file
}  // namespace

review_quota::review_quota(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  // The file lives in the data folder and goes by its rules: only a regular
  // file of one name is read (never a link, FIFO or device), and only this
  // game's own small file.
  const fs::path p = utf8_path(path_);
  name_ = utf8_text(p.filename());
  std::string problem;
  folder_ = data_folder::open(utf8_text(p.parent_path()), problem);
  if (!folder_) return;
  const entry_kind k = folder_->kind_of(name_);
  std::string text, why;
  if (k != entry_kind::regular || folder_->size_of(name_) > largest_file ||
      !folder_->read_all(name_, text, why))
    return;
  memory_ = from_text(text);
}

void review_quota::launch() {
  // Saturates: a count read at its top stays there rather than wrapping.
  if (memory_.launches < std::numeric_limits<std::int64_t>::max()) ++memory_.launches;
  save();
}

bool review_quota::may_show(std::int64_t now) const {
  if (memory_.rated) return false;
  if (memory_.not_now_launch >= 0 &&
      memory_.launches - memory_.not_now_launch <= launches_after_not_now)
    return false;
  const auto in_year =
      std::count_if(memory_.shown.begin(), memory_.shown.end(),
                    [&](std::int64_t t) { return t > now - year_seconds && t <= now; });
  return in_year < shows_per_year;
}

void review_quota::showed(std::int64_t now) {
  memory_.shown.push_back(now);
  // Shows older than a year no longer count; keep the file small.
  std::erase_if(memory_.shown, [&](std::int64_t t) { return t <= now - year_seconds; });
  save();
}

void review_quota::rated() {
  memory_.rated = true;
  save();
}

void review_quota::not_now() {
  memory_.not_now_launch = memory_.launches;
  save();
}

std::string review_quota::to_text(const review_memory& m) {
  std::ostringstream out;
  out << "launches " << m.launches << "\n";
  out << "rated " << (m.rated ? 1 : 0) << "\n";
  out << "not_now_launch " << m.not_now_launch << "\n";
  for (std::int64_t t : m.shown) out << "shown " << t << "\n";
  return out.str();
}

review_memory review_quota::from_text(const std::string& text) {
  review_memory m;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    std::int64_t v = 0;
    if (!(words >> key >> v)) continue;
    if (key == "launches")
      m.launches = std::max<std::int64_t>(0, v);
    else if (key == "rated")
      m.rated = v != 0;
    else if (key == "not_now_launch")
      m.not_now_launch = v;
    else if (key == "shown")
      m.shown.push_back(v);
  }
  return m;
}

// Whether `name` may be written: missing or a regular file of one name. A
// FIFO, device or folder there is moved aside (renaming opens nothing); a
// link is left alone.
bool review_quota::usable(const std::string& name) const {
  const entry_kind k = folder_->kind_of(name);
  if (k == entry_kind::regular || k == entry_kind::missing) return true;
  std::string why;
  return k != entry_kind::link && !folder_->set_aside(name, "damaged", why).empty();
}

void review_quota::save() const {
  if (!folder_ || !folder_->can_save()) return;  // a second copy of the game writes nothing
  // Written aside and renamed over, so a cut never leaves half a file.
  const std::string aside = name_ + ".new";
  if (!usable(name_) || !usable(aside)) return;
  std::string why;
  const int fd = folder_->open_append(aside, why);
  if (fd < 0) return;
  const std::string text = to_text(memory_);
  const bool whole = write_whole(fd, text);
  close_file(fd);
  if (whole) folder_->rename(aside, name_, why);
}

}  // namespace engine
