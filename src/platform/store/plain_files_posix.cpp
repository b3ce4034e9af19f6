/*
 * The POSIX side of the plain file calls: looks at a path without following it, rewrites an open
 * file through to the disk, and makes a temporary folder with mkdtemp.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/store/plain_files.h"

namespace engine {

bool names_special_file(const char* path) {
  struct stat st {};
  return path && ::lstat(path, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_nlink > 1);
}

bool write_whole(int fd, const std::string& text) {
  // ftruncate does not move the file offset, so `fd` has to stand at the start for the text to
  // begin at byte 0.
  if (::ftruncate(fd, 0) != 0) return false;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A signal that interrupts the call before any byte is written is no failure; a short write
    // just goes round again from `done`.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return ::fsync(fd) == 0;
}

void close_file(int fd) { ::close(fd); }

std::string make_temp_folder(const std::string& prefix, std::string& error) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    error = std::strerror(errno);
    return "";
  }
  return pattern;
}

}  // namespace engine
