#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/base/utf8_path.h"
#include "platform/host/os_process.h"

namespace engine {

std::vector<std::string> program_arguments(int, char**) {
  // The narrow argv is in the system's code page: read the wide command line.
  std::vector<std::string> out;
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return out;
  for (int i = 1; i < n; ++i) out.push_back(utf8_text(std::filesystem::path(wide[i])));
  LocalFree(wide);
  return out;
}

namespace {

bool leads_somewhere(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attach_text_streams(bool to_console) {
  // A window program (-mwindows) has no console of its own; started from one,
  // it writes to that one, unless its streams were already given files or pipes.
  const bool in = leads_somewhere(STD_INPUT_HANDLE), out = leads_somewhere(STD_OUTPUT_HANDLE),
             err = leads_somewhere(STD_ERROR_HANDLE);
  if (to_console && (!in || !out || !err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    if (!in) (void)std::freopen("CONIN$", "r", stdin);
    if (!out) (void)std::freopen("CONOUT$", "w", stdout);
    if (!err) (void)std::freopen("CONOUT$", "w", stderr);
  }
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void ignore_broken_pipes() {}  // a write to a closed pipe fails with an error on Windows

}  // namespace engine
