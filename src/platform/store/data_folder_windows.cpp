// The data folder on Windows: the same rules as data_folder.cpp, through the
// wide-character calls so that any folder name works. Links (reparse points)
// and files with more than one name (hard links) are left alone; only regular
// files are opened; one process holds the folder through LockFileEx on
// aliftaxi.lock (one this user may not write is locked through a read-only
// handle, one it may not even read replaced); names longer than MAX_PATH go
// through "\\?\". The steps both systems share are data_folder_common.cpp.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/utf8_path.h"
#include "platform/store/data_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// SQLite's file layer keeps paths under 512 bytes, and appends "-journal".
constexpr std::size_t sqlite_path_limit = 512 - sizeof("-journal");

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
  return CreateFileW(
      path.c_str(), access, share_all, nullptr, disposition,
      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

// The process's hold on aliftaxi.lock.
struct data_folder::lock {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~lock() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);  // closing lets the lock go
  }
};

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

  f->hold({info.dwVolumeSerialNumber,
           (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow});
  return f;
}

namespace {

bool same_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

// Locks aliftaxi.lock whole with LockFileEx. A lock file this user may not
// write (left by a run as another user) is locked through a read-only
// handle, which locks as well; one this user may not even read is replaced
// by a fresh one when the folder takes new files. The lock counts only while
// the name still leads to the file locked: one replaced meanwhile is seen,
// and taken again.
data_folder::lock_attempt data_folder::take_lock() const {
  const std::wstring dir = the_dir(path_);
  const std::wstring name = full_name(dir, lock_name);
  lock_attempt a;
  for (int tries = 0; tries < 4; ++tries) {
    handle lf(open_no_follow(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS));
    DWORD first = lf.ok() ? ERROR_SUCCESS : GetLastError();
    if (!lf.ok() && first == ERROR_ACCESS_DENIED) {
      lf.h = open_no_follow(name, GENERIC_READ, OPEN_EXISTING);
      const DWORD second = lf.ok() ? ERROR_SUCCESS : GetLastError();
      if (!lf.ok() && second != ERROR_FILE_NOT_FOUND)
        first = second;  // none there: the folder takes no new file
    }
    std::string ignored;
    if (!lf.ok() && first == ERROR_ACCESS_DENIED && takes_new_files(ignored)) {
      const std::wstring fresh =
          full_name(dir, std::string(lock_name) + ".new-" + std::to_string(GetCurrentProcessId()));
      handle made(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!made.ok()) {
        a.error = last_error();
        return a;
      }
      CloseHandle(made.release());
      if (!MoveFileExW(fresh.c_str(), name.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        a.error = last_error();
        DeleteFileW(fresh.c_str());
        return a;
      }
      continue;  // lock it as any other
    }
    if (!lf.ok()) {
      a.error = error_text(first);
      return a;
    }
    OVERLAPPED whole{};
    if (!LockFileEx(lf.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
      const DWORD err = GetLastError();
      a.busy = err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING;
      a.error = error_text(err);
      return a;
    }
    handle named(open_no_follow(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING));
    if (named.ok() && same_file(lf.h, named.h)) {
      a.held = std::make_shared<lock>();
      a.held->h = lf.release();
      return a;
    }
  }
  a.busy = true;
  return a;
}

// A folder whose rights forbid new files may still let an old lock file be
// opened: a probe file tells.
bool data_folder::takes_new_files(std::string& why) const {
  handle probe(CreateFileW(full_name(the_dir(path_), "aliftaxi.probe").c_str(), GENERIC_WRITE, 0,
                           nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (probe.ok()) return true;
  why = last_error();
  return false;
}

data_folder::~data_folder() {
  if (fd_ >= 0) _close(fd_);
}

std::string data_folder::path_of(const std::string& name) const {
  return utf8_text(utf8_path(path_) / utf8_path(name));
}

entry_kind data_folder::kind_of(const std::string& name) const {
  return kind_at(the_dir(path_), name);
}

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
  std::string to = free_name(name, tag);
  if (!MoveFileExW(full_name(dir, name).c_str(), full_name(dir, to).c_str(),
                   MOVEFILE_WRITE_THROUGH)) {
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
  std::string to = free_name(name, tag);
  const std::wstring out_name = full_name(dir, to);
  handle out(CreateFileW(out_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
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
  // Write access as well as appending: the review file's writer empties it first.
  handle h(open_no_follow(full_name(dir, name),
                          FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, OPEN_ALWAYS));
  if (!h.ok()) {
    why = last_error();
    return -1;
  }
  const entry_kind opened = kind_of_open(h.h, nullptr);
  if (opened != entry_kind::regular) {
    why = opened == entry_kind::link ? "it has another name (a hard link), left alone"
                                     : "it is not a regular file";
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

// Written aside, flushed to the disk and renamed over, so a cut never
// leaves half a file; a private file is the user's alone by the data
// folder's own rights under %APPDATA%.
bool data_folder::write_whole(const std::string& name, const std::string& bytes,
                              bool /*private_file*/, std::string& why) const {
  if (!can_save()) {
    why = why_not_;
    return false;
  }
  const std::wstring dir = the_dir(path_);
  const std::string temp = name + ".new";
  DeleteFileW(full_name(dir, temp).c_str());  // a leftover of a kill
  handle out(open_no_follow(full_name(dir, temp), GENERIC_WRITE, CREATE_NEW));
  if (!out.ok()) {
    why = last_error();
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    ok = WriteFile(out.h, bytes.data() + done, chunk, &n, nullptr) && n > 0;
    done += n;
  }
  ok = ok && FlushFileBuffers(out.h);
  if (!ok) why = last_error();
  CloseHandle(out.release());  // closed before the rename
  if (ok && !rename(temp, name, why)) ok = false;
  if (!ok) DeleteFileW(full_name(dir, temp).c_str());
  return ok;
}

bool data_folder::remove(const std::string& name, std::string& why) const {
  if (DeleteFileW(full_name(the_dir(path_), name).c_str()) ||
      GetLastError() == ERROR_FILE_NOT_FOUND)
    return true;
  why = last_error();
  return false;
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
