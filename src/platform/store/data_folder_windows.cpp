// The data folder on Windows: the same rules as data_folder.cpp, through the
// wide-character calls so that any folder name works. Links (reparse points)
// and files with more than one name (hard links) are left alone; only regular
// files are opened; one process holds the folder through LockFileEx on
// aliftaxi.lock; names longer than MAX_PATH go through "\\?\".
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/base/utc_time.h"
#include "platform/base/utf8_path.h"
#include "platform/store/data_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* lock_name = "aliftaxi.lock";
// SQLite's file layer keeps paths under 512 bytes, and appends "-journal".
constexpr std::size_t sqlite_path_limit = 512 - sizeof("-journal");

std::string utc_stamp() {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  const std::tm tm = utc_time(now);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// The system's message for an error code, one line, UTF-8.
std::string error_text(DWORD code) {
  return std::system_category().message(static_cast<int>(code));
}
std::string last_error() { return error_text(GetLastError()); }

// The full wide name of `name` in the folder `dir`, with "\\?\" when it is
// too long for the plain calls.
std::wstring full_name(const std::wstring& dir, const std::string& name) {
  std::wstring full = dir + L"\\" + utf8_path(name).wstring();
  if (full.size() >= MAX_PATH - 12 && full.rfind(L"\\\\", 0) != 0) full = L"\\\\?\\" + full;
  return full;
}

// A handle that closes itself.
struct handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit handle(HANDLE v) : h(v) {}
  ~handle() {
    if (ok()) CloseHandle(h);
  }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE; }
  HANDLE release() { return std::exchange(h, INVALID_HANDLE_VALUE); }
};

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `path` itself, never what a reparse point names.
HANDLE open_no_follow(const std::wstring& path, DWORD access, DWORD disposition) {
  return CreateFileW(path.c_str(), access, share_all, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

entry_kind kind_of_open(HANDLE h, long long* size) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return entry_kind::other;
  if (size) *size = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return entry_kind::link;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return entry_kind::folder;
  if (GetFileType(h) != FILE_TYPE_DISK) return entry_kind::other;
  if (info.nNumberOfLinks > 1) return entry_kind::link;  // another name reaches the same file
  return entry_kind::regular;
}

entry_kind kind_at(const std::wstring& dir, const std::string& name, long long* size = nullptr) {
  const std::wstring full = full_name(dir, name);
  WIN32_FILE_ATTRIBUTE_DATA attrs{};
  if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &attrs)) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? entry_kind::missing
                                                                       : entry_kind::other;
  }
  if (attrs.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return entry_kind::link;
  if (attrs.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return entry_kind::folder;
  handle h(open_no_follow(full, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
  if (!h.ok()) return entry_kind::other;
  return kind_of_open(h.h, size);
}

// A free name NAME.TAG-<time>[-n] beside `name`.
std::string free_name(const std::wstring& dir, const std::string& name, const std::string& tag) {
  std::string base = name + "." + tag + "-" + utc_stamp();
  std::string out = base;
  for (int n = 2; kind_at(dir, out) != entry_kind::missing; ++n) out = base + "-" + std::to_string(n);
  return out;
}

// Opens the regular file `name` for reading; says why not.
HANDLE open_regular(const std::wstring& dir, const std::string& name, std::string& why) {
  handle h(open_no_follow(full_name(dir, name), GENERIC_READ, OPEN_EXISTING));
  if (!h.ok()) {
    why = last_error();
    return INVALID_HANDLE_VALUE;
  }
  if (kind_of_open(h.h, nullptr) != entry_kind::regular) {
    why = "not a regular file";
    return INVALID_HANDLE_VALUE;
  }
  return h.release();
}

// The folder's wide path, absolute and with backslashes.
std::wstring folder_name(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(utf8_path(path), ec);
  if (ec) p = utf8_path(path);
  std::wstring w = p.lexically_normal().make_preferred().wstring();
  while (w.size() > 3 && w.back() == L'\\') w.pop_back();
  return w;
}

std::wstring the_dir(const std::string& path) { return folder_name(path); }

}  // namespace

const char* entry_kind_text(entry_kind k) {
  switch (k) {
    case entry_kind::missing: return "missing";
    case entry_kind::regular: return "a file";
    case entry_kind::link: return "a link";
    case entry_kind::folder: return "a folder";
    case entry_kind::other: return "a FIFO or device";
  }
  return "?";
}

// One hold per folder and process: the stores of one game share it, and it
// is let go when the last of them closes.
struct data_folder::lock {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~lock() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);  // closing lets the lock go
  }
};

namespace {

std::mutex locks_mutex;
std::map<std::pair<DWORD, unsigned long long>, std::weak_ptr<data_folder::lock>> held_locks;

}  // namespace

std::shared_ptr<data_folder> data_folder::open(const std::string& dir_text, std::string& problem) {
  const std::string shown = dir_text.empty() ? "." : dir_text;
  std::error_code ec;
  fs::create_directories(utf8_path(shown), ec);
  if (ec) {
    problem = "cannot make the data folder " + shown + " (" + ec.message() + ")";
    return nullptr;
  }
  const std::wstring wdir = folder_name(shown);
  std::wstring opened = wdir.size() >= MAX_PATH - 12 ? L"\\\\?\\" + wdir : wdir;
  handle dir(CreateFileW(opened.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!dir.ok() || !GetFileInformationByHandle(dir.h, &info)) {
    problem = "cannot open the data folder " + shown + " (" + last_error() + ")";
    return nullptr;
  }
  std::shared_ptr<data_folder> f(new data_folder());
  // The folder stays open for the data_folder's life, as on Linux.
  f->fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(dir.release()), _O_RDONLY);
  f->path_ = shown;

  const auto key = std::make_pair(info.dwVolumeSerialNumber,
                                  (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                                      info.nFileIndexLow);
  std::lock_guard<std::mutex> guard(locks_mutex);
  if (auto held = held_locks[key].lock()) {
    f->lock_ = std::move(held);
    f->check_writable();
    return f;
  }

  // The lock file: a device or folder in its place is moved aside (renaming
  // opens nothing); a link is left alone.
  entry_kind k = kind_at(wdir, lock_name);
  std::string why;
  if ((k == entry_kind::folder || k == entry_kind::other) &&
      f->set_aside(lock_name, "damaged", why).empty()) {
    k = entry_kind::link;  // cannot be moved: treat it like a link, never open it
  }
  if (k == entry_kind::link) {
    f->why_not_ = "aliftaxi.lock is not a regular file";
    f->why_not_line_ = "the data folder " + f->path_ + " has " + entry_kind_text(kind_at(wdir, lock_name)) +
                       " in the place of aliftaxi.lock, left alone";
    return f;
  }
  handle lf(open_no_follow(full_name(wdir, lock_name), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS));
  if (!lf.ok()) {
    f->why_not_ = "read-only";
    f->why_not_line_ = "the data folder " + f->path_ + " is read-only (" + last_error() + ")";
    return f;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(lf.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD err = GetLastError();
    const bool taken = err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING;
    f->why_not_ = taken ? "another copy holds the folder" : "read-only";
    f->why_not_line_ = taken ? "another copy of the game is using the data folder " + f->path_
                             : "the data folder " + f->path_ + " cannot be locked (" + error_text(err) + ")";
    return f;
  }
  auto held = std::make_shared<lock>();
  held->h = lf.release();
  held_locks[key] = held;
  f->lock_ = std::move(held);
  f->check_writable();
  return f;
}

// Holding the lock, the folder must also take new files: a folder whose
// rights forbid new files may still let an old lock file be opened.
void data_folder::check_writable() {
  handle probe(CreateFileW(full_name(the_dir(path_), "aliftaxi.probe").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (probe.ok()) return;
  why_not_ = "read-only";
  why_not_line_ = "the data folder " + path_ + " is read-only (" + last_error() + ")";
}

data_folder::~data_folder() {
  if (fd_ >= 0) _close(fd_);
}

std::string data_folder::path_of(const std::string& name) const {
  return utf8_text(utf8_path(path_) / utf8_path(name));
}

entry_kind data_folder::kind_of(const std::string& name) const { return kind_at(the_dir(path_), name); }

bool data_folder::may_read(const std::string& name) const {
  return _waccess(full_name(the_dir(path_), name).c_str(), 4) == 0;
}

bool data_folder::may_write(const std::string& name) const {
  return _waccess(full_name(the_dir(path_), name).c_str(), 2) == 0;
}

long long data_folder::size_of(const std::string& name) const {
  long long size = -1;
  const entry_kind k = kind_at(the_dir(path_), name, &size);
  return k == entry_kind::missing ? -1 : size;
}

bool data_folder::out_of_room(const std::string&) const {
  constexpr unsigned long long room = 64 * 1024;  // more than one commit of a few pages
  ULARGE_INTEGER free_to_us{};
  // Windows has no per-process file-size limit: only the disk's room counts.
  return GetDiskFreeSpaceExW(the_dir(path_).c_str(), &free_to_us, nullptr, nullptr) &&
         free_to_us.QuadPart < room;
}

std::string data_folder::set_aside(const std::string& name, const std::string& tag,
                                   std::string& why) const {
  const std::wstring dir = the_dir(path_);
  std::string to = free_name(dir, name, tag);
  if (!MoveFileExW(full_name(dir, name).c_str(), full_name(dir, to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    why = last_error();
    return "";
  }
  return to;
}

std::string data_folder::copy_aside(const std::string& name, const std::string& tag,
                                    std::string& why) const {
  const std::wstring dir = the_dir(path_);
  handle in(open_regular(dir, name, why));
  if (!in.ok()) return "";
  std::string to = free_name(dir, name, tag);
  const std::wstring out_name = full_name(dir, to);
  handle out(CreateFileW(out_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr));
  bool ok = out.ok();
  char buf[65536];
  while (ok) {
    DWORD n = 0;
    if (!ReadFile(in.h, buf, sizeof buf, &n, nullptr)) {
      ok = false;
      break;
    }
    if (n == 0) break;
    DWORD written = 0;
    ok = WriteFile(out.h, buf, n, &written, nullptr) && written == n;
  }
  if (ok) ok = FlushFileBuffers(out.h);
  if (!ok) why = last_error();
  const bool made = out.ok();
  if (made) CloseHandle(out.release());
  if (!ok && made) DeleteFileW(out_name.c_str());  // only our own half-made copy
  return ok ? to : "";
}

bool data_folder::read_all(const std::string& name, std::string& out, std::string& why) const {
  handle in(open_regular(the_dir(path_), name, why));
  if (!in.ok()) return false;
  out.clear();
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(in.h, buf, sizeof buf, &n, nullptr)) {
      why = last_error();
      return false;
    }
    if (n == 0) break;
    out.append(buf, n);
  }
  return true;
}

int data_folder::open_append(const std::string& name, std::string& why) const {
  const std::wstring dir = the_dir(path_);
  const entry_kind k = kind_at(dir, name);
  if (k == entry_kind::link) {
    why = "it is a link, left alone";
    return -1;
  }
  handle h(open_no_follow(full_name(dir, name), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, OPEN_ALWAYS));
  if (!h.ok()) {
    why = last_error();
    return -1;
  }
  if (kind_of_open(h.h, nullptr) != entry_kind::regular) {
    why = "it is not a regular file";
    return -1;
  }
  // A C runtime descriptor, written in binary: the log's lines end in "\n".
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.h), _O_APPEND | _O_BINARY);
  if (fd < 0) {
    why = "no descriptor left";
    return -1;
  }
  h.release();
  return fd;
}

bool data_folder::rename(const std::string& from, const std::string& to, std::string& why) const {
  const std::wstring dir = the_dir(path_);
  if (MoveFileExW(full_name(dir, from).c_str(), full_name(dir, to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  why = last_error();
  return false;
}

std::string data_folder::sqlite_name(const std::string& name, std::string& why) const {
  // SQLite takes UTF-8 names on Windows and opens them with the wide calls;
  // "\\?\" lets it past MAX_PATH.
  const std::string text = utf8_text(full_name(the_dir(path_), name));
  if (text.size() < sqlite_path_limit) return text;
  why = "the data folder's path is " + std::to_string(text.size()) +
        " characters long, and the store's files need a path under " +
        std::to_string(sqlite_path_limit);
  return "";
}

}  // namespace engine
