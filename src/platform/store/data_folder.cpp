/*
 * Keeps one data folder open as a descriptor and does the file work relative to it, so the files
 * stay in the same folder even if its path is renamed meanwhile. open() makes the folder and
 * passes its identity to hold(); take_lock() gets the exclusive lock through lock_at(), and the
 * lock lasts as long as the descriptor it returns. write_whole() asks can_save() itself, while
 * open_append(), rename() and remove() leave that to the caller. Failures come back as false, -1
 * or an empty string, with the reason in a text.
 */
#include "platform/store/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

// SQLite's file layer keeps paths under 512 bytes, and appends "-journal".
constexpr std::size_t sqlite_path_limit = 512 - sizeof("-journal");

entry_kind kind_at(int dir, const std::string& name) {
  struct stat st {};
  // Looks at the entry itself, not at what a link leads to.
  if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Only a name that is surely absent is `missing`; one that cannot be examined must not pass
    // for free.
    return errno == ENOENT ? entry_kind::missing : entry_kind::other;
  }
  // A file with a second name elsewhere is written through like a link: left alone too.
  if (S_ISREG(st.st_mode)) return st.st_nlink > 1 ? entry_kind::link : entry_kind::regular;
  if (S_ISLNK(st.st_mode)) return entry_kind::link;
  if (S_ISDIR(st.st_mode)) return entry_kind::folder;
  return entry_kind::other;
}

}  // namespace

// The process's hold on aliftaxi.lock.
struct data_folder::lock {
  // -1 holds nothing. Sharing one lock object shares the hold, and the last owner to go closes it.
  int fd = -1;
  ~lock() {
    if (fd >= 0) ::close(fd);  // closing lets the lock go
  }
};

namespace {

// Opens aliftaxi.lock and holds it, or -1 with `err` (EWOULDBLOCK: another
// process holds it). A lock file this user may not write (left by a run as
// another user) is locked through a read-only descriptor, which locks as
// well; one this user may not even read is replaced by a fresh one when the
// folder takes new files. The lock counts only while the name still leads
// to the file locked: one replaced meanwhile is seen, and taken again.
int lock_at(int dir, const char* lock_name, int& err) {
  // O_NOFOLLOW refuses a link under the lock's name, and O_NONBLOCK keeps the open from waiting on
  // a FIFO there.
  constexpr int open_flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  for (int tries = 0; tries < 4; ++tries) {
    int lfd = ::openat(dir, lock_name, O_RDWR | O_CREAT | open_flags, 0644);
    int first = errno;
    if (lfd < 0 && (first == EACCES || first == EPERM)) {
      lfd = ::openat(dir, lock_name, O_RDONLY | open_flags);
      if (lfd < 0 && errno != ENOENT) first = errno;  // none there: the folder takes no new file
    }
    // AT_EACCESS asks with the effective user, the one the opens go by.
    if (lfd < 0 && (first == EACCES || first == EPERM) &&
        faccessat(dir, ".", W_OK, AT_EACCESS) == 0) {
      // Set before the steps below, so if one fails the caller learns why the lock file itself
      // could not be opened.
      err = first;
      // The process id keeps two processes doing this at once from making the same file.
      const std::string fresh = std::string(lock_name) + ".new-" + std::to_string(::getpid());
      const int made = ::openat(dir, fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | open_flags, 0644);
      if (made < 0) return -1;
      ::close(made);
      // Renamed over the old one, so the lock's name is at no moment missing.
      if (::renameat(dir, fresh.c_str(), dir, lock_name) != 0) {
        ::unlinkat(dir, fresh.c_str(), 0);
        return -1;
      }
      continue;  // lock it as any other
    }
    if (lfd < 0) {
      err = first;
      return -1;
    }
    if (::flock(lfd, LOCK_EX | LOCK_NB) != 0) {
      // Saved first, since close() may change errno.
      err = errno;
      ::close(lfd);
      return -1;
    }
    struct stat held {
    }, named{};
    // If this process opened inode 10 and another renamed inode 11 over the name, a lock on 10
    // would stop nobody who opens the name now. Such a lock is dropped and the loop starts over.
    if (fstat(lfd, &held) == 0 && fstatat(dir, lock_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      return lfd;
    }
    ::close(lfd);
  }
  // Four tries lost to replacements are reported like a lock held elsewhere.
  err = EWOULDBLOCK;
  return -1;
}

}  // namespace

std::shared_ptr<data_folder> data_folder::open(const std::string& dir_text, std::string& problem) {
  // A bare file name has an empty parent path, as review_quota may pass; that means the current
  // folder.
  fs::path dir(dir_text.empty() ? "." : dir_text);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    problem = "cannot make the data folder " + dir.string() + " (" + ec.message() + ")";
    return nullptr;
  }
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    problem = "cannot open the data folder " + dir.string() + " (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::shared_ptr<data_folder> f(new data_folder());
  // From here the destructor closes the descriptor.
  f->fd_ = fd;
  f->path_ = dir.string();

  struct stat st {};
  fstat(fd, &st);
  // Device and inode are the same whichever spelling of the path led here.
  f->hold({static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)});
  return f;
}

data_folder::lock_attempt data_folder::take_lock() const {
  lock_attempt a;
  int err = 0;
  const int lfd = lock_at(fd_, lock_name, err);
  if (lfd < 0) {
    // Tells a lock held elsewhere from one that could not be taken at all.
    a.busy = err == EWOULDBLOCK;
    a.error = std::strerror(err);
    return a;
  }
  a.held = std::make_shared<lock>();
  a.held->fd = lfd;
  return a;
}

bool data_folder::takes_new_files(std::string& why) const {
  if (faccessat(fd_, ".", W_OK, AT_EACCESS) == 0) return true;
  why = std::strerror(errno);
  return false;
}

data_folder::~data_folder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string data_folder::path_of(const std::string& name) const {
  return (fs::path(path_) / name).string();
}

entry_kind data_folder::kind_of(const std::string& name) const { return kind_at(fd_, name); }

// Follows a link, as may_write() does, unlike kind_of(); ask that first where links matter.
bool data_folder::may_read(const std::string& name) const {
  return faccessat(fd_, name.c_str(), R_OK, AT_EACCESS) == 0;
}

bool data_folder::may_write(const std::string& name) const {
  return faccessat(fd_, name.c_str(), W_OK, AT_EACCESS) == 0;
}

long long data_folder::size_of(const std::string& name) const {
  struct stat st {};
  // -1 stands for failure, so it passes a plain "not too large" test; callers need another check
  // for a missing file.
  if (fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

bool data_folder::out_of_room(const std::string& name) const {
  constexpr unsigned long long room = 64 * 1024;  // more than one commit of a few pages
  struct statvfs fs {};
  // Blocks open to ordinary users times their size: 15 free blocks of 4096 bytes are 61440, too
  // few, while 16 are just enough.
  if (fstatvfs(fd_, &fs) == 0 &&
      static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < room) {
    return true;
  }
  rlimit limit{};
  const long long size = size_of(name);
  // The process's own file size limit: a file of 1,000,000 bytes under a limit of 1,048,576 is out
  // of room, as 65,536 more would pass it. A missing file skips this test.
  return getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size >= 0 &&
         static_cast<unsigned long long>(size) + room > limit.rlim_cur;
}

std::string data_folder::set_aside(const std::string& name, const std::string& tag,
                                   std::string& why) const {
  std::string to = free_name(name, tag);
  // Renaming opens nothing, so a FIFO or device can be moved too.
  if (::renameat(fd_, name.c_str(), fd_, to.c_str()) != 0) {
    why = std::strerror(errno);
    return "";
  }
  return to;
}

std::string data_folder::copy_aside(const std::string& name, const std::string& tag,
                                    std::string& why) const {
  int in = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  // Asked of the open descriptor, so the answer is about the very file read below, even if the
  // name is replaced meanwhile. A file with a second name is copied too, unlike in read_all().
  if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = in < 0 ? std::strerror(errno) : "not a regular file";
    if (in >= 0) ::close(in);
    return "";
  }
  std::string to = free_name(name, tag);
  // O_EXCL fails, rather than overwrites, if something took the free name since it was picked.
  int out = ::openat(fd_, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  char buf[65536];
  while (ok) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // A write may take less than asked: 40000 of 65536 leaves 25536 for the next round. A write of
    // 0 counts as failure, or the loop might never end.
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      done += w > 0 ? w : 0;
    }
  }
  if (ok) ok = ::fsync(out) == 0;
  if (!ok) why = std::strerror(errno);
  ::close(in);
  if (out >= 0) ::close(out);
  if (!ok && out >= 0) ::unlinkat(fd_, to.c_str(), 0);  // only our own half-made copy
  return ok ? to : "";
}

bool data_folder::read_all(const std::string& name, std::string& out, std::string& why) const {
  int in = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
    why = in < 0 ? std::strerror(errno) : "not a regular file";
    if (in >= 0) ::close(in);
    return false;
  }
  // A read that fails midway leaves the bytes so far in `out`, so callers must go by the result.
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = std::strerror(errno);
      ::close(in);
      return false;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(in);
  return true;
}

bool data_folder::write_whole(const std::string& name, const std::string& bytes, bool private_file,
                              std::string& why) const {
  if (!can_save()) {
    why = why_not_;
    return false;
  }
  const std::string temp = name + ".new";
  ::unlinkat(fd_, temp.c_str(), 0);  // a leftover of a kill (or a link someone put there)
  // O_EXCL makes sure the file is new, so its mode is the one given here and not a leftover's.
  int out = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     private_file ? 0600 : 0644);
  if (out < 0) {
    why = std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Synced before the rename; otherwise a power cut could leave the final name on a file whose
  // bytes never reached the disk.
  bool ok = done == bytes.size() && ::fsync(out) == 0;
  // A write that returns 0 may set no errno, hence the general I/O error.
  if (!ok) why = std::strerror(errno ? errno : EIO);
  ::close(out);
  // Replaces in one step: a reader finds the old file or the whole new one.
  if (ok && ::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  // On failure the old file stays and the temporary one goes. On success the folder is synced as
  // well, since the rename is a change to the folder.
  if (!ok)
    ::unlinkat(fd_, temp.c_str(), 0);
  else
    ::fsync(fd_);
  return ok;
}

bool data_folder::remove(const std::string& name, std::string& why) const {
  // A file already gone counts as removed.
  if (::unlinkat(fd_, name.c_str(), 0) == 0 || errno == ENOENT) return true;
  why = std::strerror(errno);
  return false;
}

int data_folder::open_append(const std::string& name, std::string& why) const {
  int fd = ::openat(fd_, name.c_str(),
                    O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errno == ELOOP ? "it is a link, left alone" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  // Checked after opening, on the descriptor itself; O_NOFOLLOW does not catch hard links, so the
  // link count has to.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
    why = S_ISREG(st.st_mode) ? "it has another name (a hard link), left alone"
                              : "it is not a regular file";
    ::close(fd);
    return -1;
  }
  // Blocking writes from here: a regular file never waits for a reader.
  ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
  return fd;
}

bool data_folder::rename(const std::string& from, const std::string& to, std::string& why) const {
  // An existing `to` is replaced.
  if (::renameat(fd_, from.c_str(), fd_, to.c_str()) == 0) return true;
  why = std::strerror(errno);
  return false;
}

std::string data_folder::sqlite_name(const std::string& name, std::string& why) const {
  std::error_code ec;
  fs::path full = fs::path(path_) / name;
  // If the current folder cannot be read, `ec` is set and the route through the descriptor is
  // tried.
  if (full.is_relative()) full = fs::current_path(ec) / full;
  std::string text = full.lexically_normal().string();
  // The limit is 512 - 9 = 503, as sizeof counts the closing zero: 502 characters pass, 503 do
  // not.
  if (!ec && text.size() < sqlite_path_limit) return text;
  // Too long for SQLite: reach the file through the folder we hold open.
  std::string via = "/proc/self/fd/" + std::to_string(fd_);
  // This path works only while the object lives, as its destructor closes fd_. Without /proc the
  // check fails and the reason below is given.
  if (::access(via.c_str(), X_OK) == 0) return via + "/" + name;
  why = "the data folder's path is " + std::to_string(text.size()) +
        " characters long, and the store's files need a path under " +
        std::to_string(sqlite_path_limit);
  return "";
}

}  // namespace engine
