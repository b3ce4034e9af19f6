// The data folder: the one place the game writes (progress.db, ranking.db,
// aliftaxi.log). Its files are looked at and opened without following links,
// only regular files of one name are opened (a hard link is left alone like
// a link), and one process at a time holds the folder through an exclusive
// lock on aliftaxi.lock, for its whole life (one left by another user is
// locked read-only, or replaced when it cannot be read). A second copy of
// the game on the same folder gets a folder that says so, and its stores
// only read.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace engine {

// What stands under a file's name in the folder.
enum class entry_kind { missing, regular, link, folder, other /* FIFO, device, socket */ };

const char* entry_kind_text(entry_kind k);  // "a link", "a folder", ...

class data_folder {
 public:
  // Opens the folder (making it when it is missing) and tries for its lock.
  // Null, with `problem` saying why, when there is no folder to be had.
  static std::shared_ptr<data_folder> open(const std::string& dir, std::string& problem);
  ~data_folder();
  data_folder(const data_folder&) = delete;
  data_folder& operator=(const data_folder&) = delete;

  const std::string& path() const { return path_; }
  std::string path_of(const std::string& name) const;

  // Saving is possible: this process holds the lock and the folder takes new files.
  bool can_save() const { return why_not_.empty(); }
  // Why not, in the words of `store state`: "read-only", "another copy holds the folder".
  const std::string& why_not() const { return why_not_; }
  // The same in a sentence for the log, naming the folder.
  const std::string& why_not_line() const { return why_not_line_; }

  entry_kind kind_of(const std::string& name) const;
  // Whether this process may read / write the regular file `name`.
  bool may_read(const std::string& name) const;
  bool may_write(const std::string& name) const;
  long long size_of(const std::string& name) const;  // -1 when it cannot be seen
  // Whether `name` has no room to grow: the disk is (nearly) full, or the
  // file is at this process's file-size limit.
  bool out_of_room(const std::string& name) const;

  // Renames `name` to NAME.TAG-<UTC time>[-n] in the folder (a link or FIFO
  // is renamed, never opened); returns the new name, or empty with `why`.
  std::string set_aside(const std::string& name, const std::string& tag, std::string& why) const;
  // Copies the regular file `name` to NAME.TAG-<UTC time>[-n]; the same results.
  std::string copy_aside(const std::string& name, const std::string& tag, std::string& why) const;

  // Reads the whole regular file `name` (never a link or FIFO); false with `why`.
  bool read_all(const std::string& name, std::string& out, std::string& why) const;
  // Opens `name` for appending (creating it), without following a link and
  // never waiting on a FIFO; -1 with `why` unless it is a regular file.
  int open_append(const std::string& name, std::string& why) const;
  // Writes `bytes` as the regular file `name`: into NAME.new (made afresh,
  // never through a link), flushed to the disk, then renamed over `name`, so
  // a kill leaves the old file or the new one whole. `private_file`: mode
  // 0600 (a key). False with `why`.
  bool write_whole(const std::string& name, const std::string& bytes, bool private_file,
                   std::string& why) const;
  // Removes the file `name` of the folder (a link is removed, never followed).
  bool remove(const std::string& name, std::string& why) const;
  // Renames one file of the folder over another (the log's rotation).
  bool rename(const std::string& from, const std::string& to, std::string& why) const;

  // A name under which SQLite reaches `name` in this folder whatever the
  // folder's path length (SQLite's own paths stop at 512 characters); empty
  // when there is none, with `why`.
  std::string sqlite_name(const std::string& name, std::string& why) const;

  // The browser: another tab holds the saves (the page's own lock tells it).
  // Every folder opened after this says so in `line` and takes no lock, so
  // this tab's stores and services read and never write.
  static void held_elsewhere(const std::string& line);

  struct lock;  // the process's hold on a folder, shared by its stores

 private:
  static constexpr const char* lock_name = "aliftaxi.lock";
  // What identifies the folder on its disk (device and inode, or volume and file index).
  using folder_key = std::pair<unsigned long long, unsigned long long>;
  struct lock_attempt {
    std::shared_ptr<lock> held;  // null: not taken
    bool busy = false;           // another process holds it
    std::string error;           // the system's words otherwise
  };

  data_folder() = default;
  // The same on every system (data_folder_common.cpp): the lock-file steps
  // once the folder is open, and the check that it takes new files.
  void hold(const folder_key& key);
  void check_writable();
  std::string free_name(const std::string& name, const std::string& tag) const;
  // Each system's own (data_folder.cpp, data_folder_windows.cpp).
  lock_attempt take_lock() const;
  bool takes_new_files(std::string& why) const;
  int fd_ = -1;
  std::string path_;
  std::string why_not_, why_not_line_;
  std::shared_ptr<lock> lock_;
};

}  // namespace engine
