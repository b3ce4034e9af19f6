// The game's log file in the data folder: aliftaxi.log, appended to across
// sessions and rotated to aliftaxi.log.1 when it reaches 1 MiB, so the line
// that says what happened to a store is still there at the next launch.
// Lines written before the file is open are kept and written first; a write
// that fails is tried again with the next line. It is opened without
// following a link and never waits on a FIFO; only the copy of the game that
// holds the folder opens it, so two copies never write over each other.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class data_folder;

class folder_log {
 public:
  static constexpr const char* file_name = "aliftaxi.log";
  static constexpr const char* old_file_name = "aliftaxi.log.1";

  explicit folder_log(std::size_t rotate_at = std::size_t{1} << 20) : rotate_at_(rotate_at) {}
  ~folder_log();
  folder_log(const folder_log&) = delete;
  folder_log& operator=(const folder_log&) = delete;

  // Opens the file and writes what waited; false with `why` (the lines keep waiting).
  bool open(std::shared_ptr<const data_folder> folder, std::string& why);
  void write(const std::string& line);
  // Lines not yet in the file.
  std::size_t waiting() const { return waiting_.size(); }

 private:
  void flush();
  void rotate();

  std::size_t rotate_at_;
  std::shared_ptr<const data_folder> folder_;
  int fd_ = -1;
  long long size_ = 0;
  std::vector<std::string> waiting_;
  std::size_t dropped_ = 0;  // lines let go while the file could not be written
};

}  // namespace engine
