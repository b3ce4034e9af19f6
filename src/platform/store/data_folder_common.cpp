// The data folder's rules that are the same on every system, over the calls
// each system's file gives (data_folder.cpp, data_folder_windows.cpp).
#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

#include "platform/base/utc_time.h"
#include "platform/store/data_folder.h"

namespace engine {
namespace {

std::mutex locks_mutex;
std::map<std::pair<unsigned long long, unsigned long long>, std::weak_ptr<data_folder::lock>>
    held_locks;
std::string elsewhere_line;  // set: another tab of the browser holds the saves

std::string utc_stamp() {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm tm = utc_time(now);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

}  // namespace

const char* entry_kind_text(entry_kind k) {
  switch (k) {
    case entry_kind::missing:
      return "missing";
    case entry_kind::regular:
      return "a file";
    case entry_kind::link:
      return "a link";
    case entry_kind::folder:
      return "a folder";
    case entry_kind::other:
      return "a FIFO or device";
  }
  return "?";
}

// A free name NAME.TAG-<time>[-n] beside `name`.
std::string data_folder::free_name(const std::string& name, const std::string& tag) const {
  std::string base = name + "." + tag + "-" + utc_stamp();
  std::string out = base;
  for (int n = 2; kind_of(out) != entry_kind::missing; ++n) out = base + "-" + std::to_string(n);
  return out;
}

// One hold per folder and process: the stores of one game share it, and it
// is let go when the last of them closes.
void data_folder::hold(const folder_key& key) {
  std::lock_guard<std::mutex> guard(locks_mutex);
  if (!elsewhere_line.empty()) {
    why_not_ = "another copy holds the folder";
    why_not_line_ = elsewhere_line;
    return;
  }
  if (auto held = held_locks[key].lock()) {
    lock_ = std::move(held);
    check_writable();
    return;
  }

  // The lock file: a FIFO, device or folder in its place is moved aside
  // (renaming opens nothing); a link is left alone.
  entry_kind k = kind_of(lock_name);
  std::string why;
  if ((k == entry_kind::folder || k == entry_kind::other) &&
      set_aside(lock_name, "damaged", why).empty()) {
    k = entry_kind::link;  // cannot be moved: treat it like a link, never open it
  }
  if (k == entry_kind::link) {
    why_not_ = "aliftaxi.lock is not a regular file";
    why_not_line_ = "the data folder " + path_ + " has " + entry_kind_text(kind_of(lock_name)) +
                    " in the place of aliftaxi.lock, left alone";
    return;
  }
  lock_attempt a = take_lock();
  if (!a.held) {
    if (a.busy) {
      why_not_ = "another copy holds the folder";
      why_not_line_ = "another copy of the game is using the data folder " + path_;
    } else if (takes_new_files(why)) {
      why_not_ = "cannot lock the folder";
      why_not_line_ = "the data folder " + path_ +
                      " cannot be locked: aliftaxi.lock cannot be opened or replaced (" + a.error +
                      ")";
    } else {
      why_not_ = "read-only";
      why_not_line_ = "the data folder " + path_ + " is read-only (" + a.error + ")";
    }
    return;
  }
  held_locks[key] = a.held;
  lock_ = std::move(a.held);
  check_writable();
}

void data_folder::held_elsewhere(const std::string& line) {
  std::lock_guard<std::mutex> guard(locks_mutex);
  elsewhere_line = line;
}

// Holding the lock, the folder must also take new files: a read-only mount
// may still let an old lock file be opened.
void data_folder::check_writable() {
  std::string why;
  if (takes_new_files(why)) return;
  why_not_ = "read-only";
  why_not_line_ = "the data folder " + path_ + " is read-only (" + why + ")";
}

}  // namespace engine
