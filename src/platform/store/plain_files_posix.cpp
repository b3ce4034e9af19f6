#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "platform/store/plain_files.h"

namespace engine {

bool names_special_file(const char* path) {
  struct stat st{};
  return path && ::lstat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

int create_no_follow(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool replace_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace engine
