// The Windows data folder's own cases, built only for Windows: names in any
// script, long paths, links and second names left alone, and one copy per
// folder across processes (the game itself, run through the test kit).
#include <windows.h>
#include <gtest/gtest.h>
#include <io.h>

#include <filesystem>
#include <fstream>

#include "kit/process.h"
#include "kit/temp_folder.h"
#include "platform/store/data_folder.h"
#include "platform/store/store.h"

namespace {

using test_kit::log_lines;
using test_kit::temp_folder;
namespace fs = std::filesystem;

// Paths go to the store as UTF-8. path::string() would convert to the system's code page, which
// may lack some of the letters. The copy through iterators works whether u8string() gives char or
// char8_t.
std::string utf8(const fs::path& p) {
  const auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

// The folder is not made here, so open_store has to create it, parents included. A failed ASSERT
// leaves only this helper; the calling test goes on to its next folder.
void saves_and_reloads(const fs::path& where) {
  log_lines log;
  {
    // The inner scope closes the store before the second open, since a folder is held by one store
    // at a time.
    auto s = engine::open_store(utf8(where), log.fn());
    ASSERT_EQ(s->state(), "saving");
    s->set_int("probe", 7);
    ASSERT_TRUE(s->commit());
  }
  auto again = engine::open_store(utf8(where), log.fn());
  // The default is 0, so a 7 can only come from the file.
  EXPECT_EQ(again->get_int("probe", 0), 7);
  EXPECT_TRUE(fs::is_regular_file(where / "progress.db"));
  // front() is evaluated only when the check fails, so it is not reached on an empty list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST(data_folder_windows, a_folder_named_in_any_script_or_past_max_path_saves_and_reloads) {
  temp_folder dir;
  saves_and_reloads(dir.path / u8"dätä-ü");
  saves_and_reloads(dir.path / u8"データ");
  // Windows' classic path limit is 260 characters. Each step adds 26, separator included: a temp
  // folder of 40 characters takes ten steps to reach 300.
  fs::path deep = dir.path;
  while (deep.native().size() < 300) deep /= "a-rather-long-folder-name";
  saves_and_reloads(deep);
}

TEST(data_folder_windows, a_second_name_for_the_store_is_left_alone) {
  temp_folder dir;
  { std::ofstream(dir.path / "elsewhere.db") << "kept"; }
  // The first argument is the new name: progress.db becomes a second name for the contents of
  // elsewhere.db, so a write through it would change that file too.
  ASSERT_TRUE(CreateHardLinkW((dir.path / "progress.db").c_str(),
                              (dir.path / "elsewhere.db").c_str(), nullptr));
  std::string problem;
  auto folder = engine::data_folder::open(utf8(dir.path), problem);
  // The folder itself opens; it is the linked file that is refused, both for reading and for
  // appending.
  ASSERT_TRUE(folder) << problem;
  EXPECT_EQ(folder->kind_of("progress.db"), engine::entry_kind::link);
  std::string text, why;
  EXPECT_FALSE(folder->read_all("progress.db", text, why));
  EXPECT_LT(folder->open_append("progress.db", why), 0);
  std::ifstream in(dir.path / "elsewhere.db");
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "kept");
}

// A lock file left read-only (as by another user's run) is locked through a
// read-only handle: the folder still saves, and a second hold is refused.
TEST(data_folder_windows, a_read_only_lock_file_still_locks) {
  temp_folder dir;
  { std::ofstream(dir.path / "aliftaxi.lock"); }
  // With this attribute set, opening the file for writing is denied, so the folder has to get its
  // lock without write access.
  ASSERT_TRUE(SetFileAttributesW((dir.path / "aliftaxi.lock").c_str(), FILE_ATTRIBUTE_READONLY));
  std::string problem;
  auto folder = engine::data_folder::open(utf8(dir.path), problem);
  ASSERT_TRUE(folder) << problem;
  EXPECT_TRUE(folder->can_save()) << folder->why_not_line();
  // All sharing is allowed, so this open succeeds and the refusal below comes from the lock, not
  // from the open.
  HANDLE other = CreateFileW((dir.path / "aliftaxi.lock").c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  // Without LOCKFILE_FAIL_IMMEDIATELY the call would wait for a lock this same test holds, and
  // never return.
  EXPECT_FALSE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                          MAXDWORD, &whole));
  CloseHandle(other);
  // The folder goes first, giving up its lock. Windows does not delete read-only files, so the
  // attribute has to be cleared before dir is removed.
  folder.reset();
  SetFileAttributesW((dir.path / "aliftaxi.lock").c_str(),
                     FILE_ATTRIBUTE_NORMAL);  // for the cleanup
}

TEST(data_folder_windows, the_log_appends_in_binary_and_the_copy_aside_is_whole) {
  temp_folder dir;
  std::string problem, why;
  auto folder = engine::data_folder::open(utf8(dir.path), problem);
  ASSERT_TRUE(folder && folder->can_save()) << problem;
  const int fd = folder->open_append("notes.txt", why);
  ASSERT_GE(fd, 0) << why;
  // _write counts the bytes it is given, so it returns 8 in text mode as well. The size on disk
  // tells the modes apart: with each line end widened it would be 10.
  ASSERT_EQ(_write(fd, "one\ntwo\n", 8), 8);
  _close(fd);
  std::string text;
  ASSERT_TRUE(folder->read_all("notes.txt", text, why)) << why;
  EXPECT_EQ(text, "one\ntwo\n");  // no "\r\n"
  EXPECT_EQ(folder->size_of("notes.txt"), 8);
  // Returns the name of the copy within the folder, or an empty string on failure; read_all and
  // rename take that name as it is.
  const std::string copy = folder->copy_aside("notes.txt", "kept", why);
  ASSERT_FALSE(copy.empty()) << why;
  ASSERT_TRUE(folder->read_all(copy, text, why));
  EXPECT_EQ(text, "one\ntwo\n");
  EXPECT_TRUE(folder->rename(copy, "notes.txt", why)) << why;  // over an existing file
}

// The game is run as a second process while this one holds the folder.
TEST(data_folder_windows, a_second_program_on_one_folder_is_refused) {
  const std::string game = ALIFTAXI_GAME_FILE;
  temp_folder dir;
  log_lines log;
  // Has to live until the child has ended, as it holds the folder's lock.
  auto s = engine::open_store(utf8(dir.path), log.fn());
  ASSERT_EQ(s->state(), "saving");
  { std::ofstream(dir.path / "in.txt") << "store state\nstore set x int 1\nquit\n"; }
  const auto r = engine::run_child({game, "--console", "--data-dir", utf8(dir.path)}, "",
                                   utf8(dir.path / "in.txt"), utf8(dir.path / "out.txt"),
                                   utf8(dir.path / "err.txt"));
  ASSERT_TRUE(r.started) << r.error;
  // The refused copy does not fail: it runs in memory, answers its commands and quits normally.
  EXPECT_EQ(r.status, 0);
  std::ifstream out(dir.path / "out.txt");
  std::string first;
  std::getline(out, first);
  EXPECT_EQ(first, "memory: another copy holds the folder");
  // The first holder can still save after the other copy has come and gone.
  s->set_int("x", 2);
  EXPECT_TRUE(s->commit());
}

}  // namespace

namespace {

// A process ended by TerminateProcess after a frame keeps what that frame
// saved: the store commits every frame, and SQLite's -wal replays on the
// next open.
TEST(data_folder_windows, a_killed_game_keeps_what_its_last_frame_saved) {
  temp_folder dir;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE in_read, in_write, out_read, out_write;
  ASSERT_TRUE(CreatePipe(&in_read, &in_write, &inherit, 0));
  ASSERT_TRUE(CreatePipe(&out_read, &out_write, &inherit, 0));
  // The pipes were made inheritable at both ends. Ours are taken out again, so the child gets only
  // the ends it uses.
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  const std::string game = ALIFTAXI_GAME_FILE;
  // The quotes keep paths with spaces whole. The string is not const because CreateProcessW may
  // write to its command line buffer.
  std::wstring line =
      L"\"" + fs::path(game).wstring() + L"\" --console --data-dir \"" + dir.path.wstring() + L"\"";
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &si, &pi));
  // The child has its own copies by now. If ours of out_write stayed open, ReadFile would wait
  // forever after an early end of the child instead of failing.
  CloseHandle(in_read);
  CloseHandle(out_write);
  const std::string commands = "store set kill_probe int 9\nframe\n";
  DWORD n = 0;
  ASSERT_TRUE(
      WriteFile(in_write, commands.data(), static_cast<DWORD>(commands.size()), &n, nullptr));
  std::string answers;
  char buf[256];
  // A read from a pipe may bring part of an answer or both at once, so the pieces are gathered.
  // The second "ok" answers the frame command, so the kill comes only after that frame's commit.
  while (answers.find("ok\nok\n") == std::string::npos &&
         ReadFile(out_read, buf, sizeof buf, &n, nullptr) && n > 0)
    answers.append(buf, n);
  EXPECT_EQ(answers, "ok\nok\n");
  TerminateProcess(pi.hProcess, 9);
  // TerminateProcess returns before the process is gone; without the wait, the open below could
  // still meet its lock.
  WaitForSingleObject(pi.hProcess, INFINITE);
  for (HANDLE h : {pi.hProcess, pi.hThread, in_write, out_read}) CloseHandle(h);

  log_lines log;
  auto s = engine::open_store(utf8(dir.path), log.fn());
  EXPECT_EQ(s->state(), "saving");  // the lock went with the process
  EXPECT_EQ(s->get_int("kill_probe", 0), 9);
}

}  // namespace
