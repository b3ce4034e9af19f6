// The child process runner over CreateProcessW, for the Windows build's tests.
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "kit/process.h"

namespace engine {
namespace {

// Reads the bytes as UTF-8 by way of char8_t, so names outside ASCII do not depend on the system's
// code page.
std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One argument quoted the way CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg) {
  // An empty argument must still be quoted, or it would disappear from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  for (std::size_t i = 0;; ++i) {
    // A run of backslashes is counted first, because its meaning depends on whether a quote
    // follows it.
    std::size_t slashes = 0;
    while (i < arg.size() && arg[i] == L'\\') ++i, ++slashes;
    if (i == arg.size()) {
      out.append(slashes * 2, L'\\');
      break;
    }
    // Before a quote each backslash is doubled and one more escapes the quote: a"b becomes "a\"b".
    if (arg[i] == L'"')
      out.append(slashes * 2 + 1, L'\\');
    else
      out.append(slashes, L'\\');
    out += arg[i];
  }
  return out + L"\"";
}

// The TRUE makes the handle inheritable; without it the child could not use the stream. Reading
// needs an existing file, writing empties or creates one.
HANDLE open_stream(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string message(DWORD code) { return std::system_category().message(static_cast<int>(code)); }

}  // namespace

child_result run_child(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& in, const std::string& out, const std::string& err) {
  child_result r;
  if (argv.empty()) {
    r.error = "no program given";
    return r;
  }
  std::wstring line;
  for (const auto& a : argv) line += (line.empty() ? L"" : L" ") + quoted(wide(a));
  HANDLE fi = open_stream(in, false), fo = open_stream(out, true), fe = open_stream(err, true);
  if (fi == INVALID_HANDLE_VALUE || fo == INVALID_HANDLE_VALUE || fe == INVALID_HANDLE_VALUE) {
    // started stays false here; 126 marks a stream failure, 127 a failed launch.
    r.status = 126;
    r.error = "could not set up the streams for " + argv[0];
  } else {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = fi;
    si.hStdOutput = fo;
    si.hStdError = fe;
    PROCESS_INFORMATION pi{};
    const std::wstring dir = wide(cwd);
    // CreateProcessW may write into the command line, hence the mutable line.data(). Naming the
    // program separately means PATH is not searched.
    if (!CreateProcessW(wide(argv[0]).c_str(), line.data(), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr, cwd.empty() ? nullptr : dir.c_str(), &si, &pi)) {
      r.status = 127;
      r.error = "could not run " + argv[0] + " (" + message(GetLastError()) + ")";
    } else {
      WaitForSingleObject(pi.hProcess, INFINITE);
      DWORD code = 0;
      GetExitCodeProcess(pi.hProcess, &code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      r.started = true;
      r.status = static_cast<int>(code);
    }
  }
  // Reached after success and failure alike, so some handles may never have opened.
  for (HANDLE h : {fi, fo, fe})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return r;
}

}  // namespace engine
