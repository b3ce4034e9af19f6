#include <windows.h>

#include <string>

#include "platform/base/utf8_path.h"
#include "platform/runtime/program_file.h"

namespace engine {

std::filesystem::path program_file(const char* argv0) {
  // The wide call: the folder may be named in any script, and may be long.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) break;
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);
  }
  std::error_code ec;
  if (argv0 && *argv0) return std::filesystem::absolute(utf8_path(argv0), ec);
  return {};
}

}  // namespace engine
