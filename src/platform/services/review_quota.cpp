#include "platform/services/review_quota.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/base/utf8_path.h"
#include "platform/store/plain_files.h"

namespace engine {

review_quota::review_quota(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  std::ifstream in(utf8_path(path_));
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  memory_ = from_text(text.str());
}

void review_quota::launch() {
  ++memory_.launches;
  save();
}

bool review_quota::may_show(std::int64_t now) const {
  if (memory_.rated) return false;
  if (memory_.not_now_launch >= 0 &&
      memory_.launches - memory_.not_now_launch <= launches_after_not_now)
    return false;
  const auto in_year = std::count_if(memory_.shown.begin(), memory_.shown.end(), [&](std::int64_t t) {
    return t > now - year_seconds && t <= now;
  });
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
    if (key == "launches") m.launches = std::max<std::int64_t>(0, v);
    else if (key == "rated") m.rated = v != 0;
    else if (key == "not_now_launch") m.not_now_launch = v;
    else if (key == "shown") m.shown.push_back(v);
  }
  return m;
}

void review_quota::save() const {
  if (path_.empty()) return;
  // Written aside and renamed over, so a cut never leaves half a file.
  const std::string aside = path_ + ".new";
  // Never through a link left in its place: that would write outside the folder.
  const int fd = create_no_follow(aside);
  if (fd < 0) return;
  const std::string text = to_text(memory_);
  const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  if (whole) replace_file(aside, path_);
}

}  // namespace engine
