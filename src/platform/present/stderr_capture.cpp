#include "platform/present/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <sstream>

namespace engine {

namespace {
// The real standard error while a capture runs (-1 otherwise), and the lock
// that keeps a line of ours from landing in a capture being set up or ended.
std::mutex terminal_lock;
int terminal = -1;
}  // namespace

void write_to_stderr(const std::string& line) {
  std::lock_guard<std::mutex> hold(terminal_lock);
  const std::string text = line + "\n";
  const int fd = terminal >= 0 ? terminal : STDERR_FILENO;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

stderr_capture::stderr_capture() {
  std::lock_guard<std::mutex> hold(terminal_lock);
  std::fflush(stderr);
  std::FILE* f = std::tmpfile();
  if (!f) return;
  scratch_ = dup(fileno(f));
  std::fclose(f);  // the duplicate keeps the unnamed file alive
  if (scratch_ < 0) return;
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0 || dup2(scratch_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    saved_ = -1;
  }
  terminal = saved_;
}

stderr_capture::~stderr_capture() { finish(); }

std::vector<std::string> stderr_capture::finish() {
  std::vector<std::string> lines;
  if (saved_ >= 0) {
    std::lock_guard<std::mutex> hold(terminal_lock);
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    terminal = -1;
    std::string text;
    char buf[4096];
    lseek(scratch_, 0, SEEK_SET);
    for (ssize_t n; (n = read(scratch_, buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<std::size_t>(n));
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
  }
  if (scratch_ >= 0) {
    close(scratch_);
    scratch_ = -1;
  }
  return lines;
}

}  // namespace engine
