/*
 * The Windows side of the plain file calls: judges a path by its attributes and link count,
 * rewrites an open file through to the disk, and makes a temporary folder under a random name.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/base/utf8_path.h"
#include "platform/store/plain_files.h"

namespace engine {
namespace {

// Sharing everything lets the look at a file succeed beside a program that has it open for
// writing, and does not block that program.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool names_special_file(const char* path) {
  if (!path) return false;
  const std::wstring wide = utf8_path(path).wstring();
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return false;
  if (attrs & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
    return true;
  // Opens a link itself, not its target, should the path have become one since the attributes were
  // read. Only attribute access is asked for.
  HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // A file with a second name (a hard link) is left alone too.
  BY_HANDLE_FILE_INFORMATION info{};
  // A file whose details cannot be read counts as special.
  const bool special = !GetFileInformationByHandle(h, &info) || info.nNumberOfLinks > 1 ||
                       GetFileType(h) != FILE_TYPE_DISK;
  CloseHandle(h);
  return special;
}

bool write_whole(int fd, const std::string& text) {
  if (_chsize_s(fd, 0) != 0) return false;
  for (std::size_t done = 0; done < text.size();) {
    const int n = _write(fd, text.data() + done, static_cast<unsigned>(text.size() - done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return _commit(fd) == 0;
}

void close_file(int fd) { _close(fd); }

std::string make_temp_folder(const std::string& prefix, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    error = ec.message();
    return "";
  }
  std::random_device seed;
  std::mt19937 pick(seed());
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = prefix + "-";
    // sizeof counts the closing NUL, so the minus one leaves 36 letters: a pick of 37 gives index
    // 1, "b".
    for (int i = 0; i < 6; ++i) name += letters[pick() % (sizeof letters - 1)];
    const fs::path folder = base / utf8_path(name);
    // CreateDirectoryW fails when the name is taken: the folder is ours alone.
    if (CreateDirectoryW(folder.c_str(), nullptr)) return utf8_text(folder);
    // Only a taken name is worth another try, up to 100 times; any other error, such as a missing
    // right, would come back.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  error = std::system_category().message(static_cast<int>(GetLastError()));
  return "";
}

}  // namespace engine
