#include "platform/store/folder_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/store/data_folder.h"

namespace engine {
namespace {
// While the file cannot be written, this many lines wait; older ones go.
constexpr std::size_t most_waiting = 2000;
}  // namespace

folder_log::~folder_log() {
  if (fd_ >= 0) ::close(fd_);
}

bool folder_log::open(std::shared_ptr<const data_folder> folder, std::string& why) {
  // A FIFO, device or folder in the log's place is moved aside (renaming
  // opens nothing) and said first; a link is left alone.
  const entry_kind k = folder->kind_of(file_name);
  if (k == entry_kind::folder || k == entry_kind::other) {
    std::string aside = folder->set_aside(file_name, "damaged", why);
    if (aside.empty()) return false;
    waiting_.insert(waiting_.begin(), std::string("log: ") + folder->path_of(file_name) + " was " +
                                          entry_kind_text(k) + "; moved it aside to " +
                                          folder->path_of(aside) + "\n");
  }
  int fd = folder->open_append(file_name, why);
  if (fd < 0) return false;
  struct stat st {};
  fstat(fd, &st);
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  size_ = static_cast<long long>(st.st_size);
  folder_ = std::move(folder);
  flush();
  return true;
}

void folder_log::write(const std::string& line) {
  waiting_.push_back(line + "\n");
  if (waiting_.size() > most_waiting) {
    waiting_.erase(waiting_.begin());
    ++dropped_;
  }
  if (fd_ >= 0) flush();
}

void folder_log::rotate() {
  std::string why;
  if (!folder_->rename(file_name, old_file_name, why)) return;  // keep growing rather than lose
  int fd = folder_->open_append(file_name, why);
  if (fd < 0) return;  // the old descriptor still writes to aliftaxi.log.1
  ::close(fd_);
  fd_ = fd;
  size_ = 0;
}

void folder_log::flush() {
  if (dropped_ > 0) {
    waiting_.insert(waiting_.begin(),
                    "log: " + std::to_string(dropped_) +
                        " lines were let go while the log could not be written\n");
    dropped_ = 0;
  }
  std::size_t done = 0;
  for (; done < waiting_.size(); ++done) {
    std::string& text = waiting_[done];
    if (size_ > 0 &&
        size_ + static_cast<long long>(text.size()) > static_cast<long long>(rotate_at_))
      rotate();
    while (!text.empty()) {
      ssize_t n = ::write(fd_, text.data(), text.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.erase(0, static_cast<std::size_t>(n));
      size_ += n;
    }
    if (!text.empty()) break;  // disk full or an I/O error: try again with the next line
  }
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace engine
