#include "platform/host/os_process.h"

#include <stdlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace engine {

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void attach_text_streams(bool) {}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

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
