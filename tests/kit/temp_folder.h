// A fresh data folder per test, removed afterwards, and a log that keeps its lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_kit {

struct temp_folder {
  std::filesystem::path path;
  temp_folder() {
#ifdef _WIN32
    // No mkdtemp: a random name, made only when it is free.
    static unsigned count = 0;
    const auto base = std::filesystem::temp_directory_path();
    do {
      path =
          base / ("aliftaxi-test-" + std::to_string(std::rand()) + "-" + std::to_string(++count));
    } while (!std::filesystem::create_directory(path));
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "aliftaxi-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
#endif
  }
  ~temp_folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  std::filesystem::path db() const { return path / "progress.db"; }
};

struct log_lines {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> fn() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

// Files in `dir` whose names start with `prefix`.
inline std::vector<std::filesystem::path> files_starting(const std::filesystem::path& dir,
                                                         const std::string& prefix) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  }
  return out;
}

}  // namespace test_kit
