#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "platform/base/utf8_path.h"
#include "platform/store/plain_files.h"

namespace engine {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool names_special_file(const char* path) {
  if (!path) return false;
  const std::wstring wide = utf8_path(path).wstring();
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return false;
  if (attrs & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return true;
  HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // A file with a second name (a hard link) is left alone too.
  BY_HANDLE_FILE_INFORMATION info{};
  const bool special = !GetFileInformationByHandle(h, &info) || info.nNumberOfLinks > 1 ||
                       GetFileType(h) != FILE_TYPE_DISK;
  CloseHandle(h);
  return special;
}

int create_no_follow(const std::string& path) {
  const std::wstring wide = utf8_path(path).wstring();
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return -1;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd < 0) CloseHandle(h);
  return fd;
}

bool replace_file(const std::string& from, const std::string& to) {
  return MoveFileExW(utf8_path(from).wstring().c_str(), utf8_path(to).wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace engine
