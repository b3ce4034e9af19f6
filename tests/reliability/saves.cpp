// Saves that nothing can take: the data folder attacked from outside, one
// way at a time (links, FIFOs, permissions, a read-only folder, a second copy
// of the game, damage the open check must see, a damaged -wal, the ranking
// file, the log, long paths), with the sound behaviour asserted. The real
// game runs where a case takes a process; the rest opens the stores here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>  // fixture files the store itself would never write
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kit/store_testing.h"
#include "platform/store/data_folder.h"
#include "platform/store/folder_log.h"
#include "platform/store/ranking_store.h"
#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// ---- fixtures ----

struct temp_folder {
  fs::path path;
  temp_folder() {
    // mkdtemp writes the final name over the XXXXXX in place, so it needs a writable string rather
    // than the path itself. It creates the folder with access for its owner alone, which is why
    // the permissions are widened below.
    std::string pattern = (fs::temp_directory_path() / "aliftaxi-saves-XXXXXX").string();
    path = mkdtemp(pattern.data());
    fs::permissions(path, fs::perms::all);  // a player other than root can reach it
  }
  ~temp_folder() {
    std::error_code ec;
    // A case may leave a folder its owner cannot write to, and remove_all would fail inside it.
    // Each folder gets its owner's rights back while the iterator stands on it, before the
    // increment descends into it. Links are passed over because fs::permissions would change their
    // target. The error_code forms keep the destructor from throwing.
    for (auto it = fs::recursive_directory_iterator(path, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
};

// The lines a store logs; stores on threads of their own may log at once.
struct log_lines {
  std::vector<std::string> lines;
  std::mutex lock;
  std::function<void(const std::string&)> fn() {
    return [this](const std::string& line) {
      std::lock_guard<std::mutex> hold(lock);
      lines.push_back(line);
    };
  }
  bool says(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

std::string read_bytes(const fs::path& p) {
  // A file that cannot be opened reads as an empty string, so callers that need it to exist must
  // check its contents or size.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::vector<fs::path> set_aside(const fs::path& dir, const std::string& name) {
  // A store moved aside together with its -wal and -shm counts as one entry. With the name
  // "progress.db", a file called "progress.db-wal.damaged-1" is not counted, since the prefix must
  // run straight into ".damaged-". Asking for "progress.db-wal" finds that one instead.
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const auto n = e.path().filename().string();
    if (n.rfind(name + ".damaged-", 0) == 0 && !n.ends_with("-shm") && !n.ends_with("-wal"))
      out.push_back(e.path());
  }
  return out;
}

// A store closed cleanly with these values.
void save(const fs::path& dir, const std::vector<std::pair<std::string, int>>& values) {
  auto s = engine::open_store(dir.string(), nullptr);
  for (const auto& [k, v] : values) s->set_int(k, v);
  // A failed ASSERT returns from this helper only: the test is marked as failed, but its caller
  // carries on. The store closes when `s` goes out of scope, so the files are at rest by the time
  // the caller touches them.
  ASSERT_TRUE(s->commit());
}

// Runs a child as the player `nobody` when the tests run as root, so that
// file permissions apply to it.
void become_a_player() {
  if (geteuid() != 0) return;
  // The group goes first, because a process that has given up root may no longer change it. Status
  // 99 marks a failed switch, and _exit keeps the forked child from running the test program's
  // exit handlers.
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
}

// ---- the real game as a process ----

class game_process {
 public:
  // The cases fill these fields by position, so `{true, false, 0}` means a player, an open stdout
  // and no limit. Reordering the fields would silently change those cases.
  struct options {
    bool as_player = false;
    bool stdout_closed = false;  // the reader of its answers has gone
    long file_limit = 0;         // bytes any file may grow to (a full disk), 0: no limit
  };

  game_process(const fs::path& data, options o) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      // The originals must go once they are duplicated. If the game kept in[1], it would hold a
      // writer to its own input open and would not see end of input when finish() closes to_.
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      if (o.as_player) become_a_player();
      // An ignored signal stays ignored across exec, so the default is restored here whatever the
      // test runner had set. The game then has to cope with a broken pipe by itself.
      signal(SIGPIPE, SIG_DFL);
      if (o.file_limit > 0) {
        // This relies on the same inheritance: the ignored SIGXFSZ carries over into the game,
        // where a write past the limit returns an error rather than killing it. Only the soft
        // limit is lowered.
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
        rlimit limit{static_cast<rlim_t>(o.file_limit), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      execl(ALIFTAXI_GAME, ALIFTAXI_GAME, "--console", "--data-dir", data.c_str(),
            static_cast<char*>(nullptr));
      // Reached only when exec fails. It shows up as exit status 127 in ending.status.
      _exit(127);
    }
    // The parent drops its copies of the child's ends. Otherwise reading out[0] or err[0] would
    // not report end of file after the game exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    to_ = in[1];
    from_ = out[0];
    errors_ = err[0];
    if (o.stdout_closed) {
      close(from_);
      from_ = -1;
    }
  }
  ~game_process() {
    // finish() sets pid_ to -1 once it has reaped the game, so this does not signal a process
    // number that may since have been reused. A game that finish() gave up on as hung still has
    // its number here and is killed.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {to_, from_, errors_})
      if (fd >= 0) close(fd);
  }

  void send(const std::string& text) {
    // A failed or short write closes the input for good. Later sends then do nothing, and finish()
    // sees -1 and does not close the descriptor twice.
    if (to_ >= 0 && write(to_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      close(to_);
      to_ = -1;
    }
  }

  // The next answer line, or "<hung>" when none comes within the time.
  std::string answer(std::chrono::milliseconds within = std::chrono::milliseconds(10000)) {
    // The deadline is fixed once, so output that trickles in without a newline cannot extend the
    // wait. One read may bring several answers: the rest stays in out_ and the next calls return
    // it without waiting.
    const auto until = clock_type::now() + within;
    for (;;) {
      auto eol = out_.find('\n');
      if (eol != std::string::npos) {
        std::string line = out_.substr(0, eol);
        out_.erase(0, eol + 1);
        return line;
      }
      // pump also returns false once both streams have ended, so "<hung>" may mean that the game
      // quit without answering. A last line without its newline is not returned.
      if (!pump(until)) return "<hung>";
    }
  }

  // status stays -1 unless the game exited by itself, and signal stays 0 unless a signal ended it,
  // so a test can tell a crash from a bad exit code.
  struct ending {
    bool hung = false;
    bool exited = false;
    int status = -1;
    int signal = 0;
  };
  // Ends the input and waits for the game to finish.
  ending finish(std::chrono::milliseconds within = std::chrono::milliseconds(10000)) {
    if (to_ >= 0) close(to_);
    to_ = -1;
    const auto until = clock_type::now() + within;
    ending e;
    for (;;) {
      int status = 0;
      // The wait must not block, because the game may itself be blocked writing to a full pipe.
      // Checking for its exit and draining its output take turns until one of them settles it.
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        e.exited = WIFEXITED(status);
        e.status = e.exited ? WEXITSTATUS(status) : -1;
        e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        // The game is gone, but its last output may still sit in the pipes. A deadline of now
        // makes each pump a check without waiting, repeated until there is nothing left, so
        // errors() is complete after finish().
        while (pump(clock_type::now())) {
        }
        return e;
      }
      // The process is left running and pid_ stays set. The destructor kills and reaps it.
      if (clock_type::now() > until) {
        e.hung = true;
        return e;
      }
      pump(clock_type::now() + std::chrono::milliseconds(20));
    }
  }

  const std::string& errors() const { return err_; }

 private:
  // Reads what is there until `until`; false when nothing more came.
  bool pump(clock_type::time_point until) {
    pollfd fds[2] = {{from_, POLLIN, 0}, {errors_, POLLIN, 0}};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - clock_type::now());
    if (poll(fds, 2, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return false;
    bool got = false;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? out_ : err_).append(buf, static_cast<std::size_t>(n));
        got = true;
      } else {
        close(fds[i].fd);
        (i == 0 ? from_ : errors_) = -1;
      }
    }
    return got || from_ >= 0 || errors_ >= 0;
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1, errors_ = -1;
  std::string out_, err_;
};

// Runs a whole console script and collects every answer.
struct script_result {
  std::vector<std::string> answers;
  game_process::ending end;
  std::string errors;
};

script_result run_script(const fs::path& data, const std::vector<std::string>& lines,
                         game_process::options o = {}) {
  game_process game(data, o);
  script_result r;
  // Each command waits for its answer before the next is sent, so answers[i] belongs to lines[i].
  // `quit` has no recorded answer: a script of four lines ending in it gives three. After a
  // "<hung>" the script stops, leaving fewer answers than commands.
  for (const auto& l : lines) {
    game.send(l + "\n");
    if (l == "quit") break;
    r.answers.push_back(game.answer());
    if (r.answers.back() == "<hung>") break;
  }
  r.end = game.finish();
  // Taken after finish(), because stderr is still being drained until then.
  r.errors = game.errors();
  return r;
}

// ---- 1, 2, 3, 5: the folder's entries ----

// Something in a file's place; the game starts on it, answers, sets a value,
// commits and quits. Then `check` looks at what it left.
struct folder_case {
  // `make` prepares the folder before the game starts, and `check` runs after it has ended. The
  // test body has already covered what is common to the cases: no hang, `ok` to the set and the
  // frame, exit status 0, and nothing changed outside.
  const char* name;
  std::function<void(const fs::path& dir, const fs::path& outside)> make;
  bool as_player;  // permissions only bind a player who is not root
  std::function<void(const fs::path& dir, const fs::path& outside, const script_result& r)> check;
};

class folder_entries : public ::testing::TestWithParam<folder_case> {};

TEST_P(folder_entries, never_followed_never_hung_and_nothing_renamed_that_is_only_unreadable) {
  temp_folder top;
  const fs::path dir = top.path / "data", outside = top.path / "outside";
  fs::create_directories(dir);
  fs::create_directories(outside);
  fs::permissions(dir, fs::perms::all);
  GetParam().make(dir, outside);
  const auto r =
      run_script(dir, {"store get HighScore", "store set playtoken int 9", "frame", "quit"},
                 {GetParam().as_player, false, 0});
  ASSERT_FALSE(r.end.hung) << "the game hangs; it said: " << r.errors;
  ASSERT_EQ(r.answers.size(), 3u) << r.errors;
  EXPECT_EQ(r.answers[1], "ok");
  EXPECT_EQ(r.answers[2], "ok");
  EXPECT_EQ(r.end.status, 0) << r.errors;
  for (const auto& e : fs::directory_iterator(outside)) {
    EXPECT_EQ(e.path().filename(), "victim") << "written outside the data folder: " << e.path();
  }
  if (fs::exists(outside / "victim")) {
    EXPECT_EQ(read_bytes(outside / "victim"), "precious\n");
  }
  GetParam().check(dir, outside, r);
}

// A FIFO is the trap for a plain open: opening one for reading or for writing alone waits until
// somebody opens the other end, and here nobody does.
void fifo(const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }

// A session killed after committing these values one commit each: its
// -wal holds them all, and its -shm is left beside it.
void killed(const fs::path& dir, const std::vector<std::pair<std::string, int>>& values) {
  const pid_t kid = fork();
  if (kid == 0) {
    auto s = engine::open_store(dir.string(), nullptr);
    for (const auto& [k, v] : values) {
      s->set_int(k, v);
      if (!s->commit()) _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(kid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(fs::file_size(dir / "progress.db-wal"), 0u);
}

// The folder as a read-only mount shows it to a player: no new files, and
// the lock of the copy that left it gone.
void make_read_only(const fs::path& d) {
  fs::remove(d / "aliftaxi.lock");
  fs::permissions(d, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
}

// Something of the player's outside the folder, under a second name inside it.
void hard_link(const fs::path& outside, const fs::path& inside) {
  write_bytes(outside / "victim", "precious\n");
  fs::create_hard_link(outside / "victim", inside);
}

bool said(const script_result& r, const std::string& part) {
  return r.errors.find(part) != std::string::npos;
}

const folder_case folder_cases[] = {
    {"log_is_a_link",
     [](const fs::path& d, const fs::path& o) {
       write_bytes(o / "victim", "precious\n");
       fs::create_symlink(o / "victim", d / "aliftaxi.log");
     },
     false,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_TRUE(fs::is_symlink(d / "aliftaxi.log"));
       EXPECT_NE(r.errors.find("aliftaxi.log"), std::string::npos) << r.errors;
     }},
    {"dangling_store_link",
     [](const fs::path& d, const fs::path& o) {
       fs::create_symlink(o / "made.db", d / "progress.db");
     },
     false,
     [](const fs::path& d, const fs::path& o, const script_result& r) {
       // Opening a dangling link with permission to create would make its target, so the absence
       // of made.db shows the link was not followed.
       EXPECT_FALSE(fs::exists(o / "made.db"));
       EXPECT_TRUE(fs::is_symlink(d / "progress.db"));
       EXPECT_NE(r.errors.find("is a link"), std::string::npos) << r.errors;
     }},
    {"wal_is_a_link",
     [](const fs::path& d, const fs::path& o) {
       // create_symlink throws if the name is taken, so the case depends on the clean close in
       // save() having removed the store's own -wal.
       save(d, {{"HighScore", 3500}});
       write_bytes(o / "victim", "precious\n");
       fs::create_symlink(o / "victim", d / "progress.db-wal");
     },
     false,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");  // progress shown from the file itself
       EXPECT_TRUE(set_aside(d, "progress.db").empty());
       EXPECT_TRUE(fs::is_symlink(d / "progress.db-wal"));
     }},
    {"wal_is_a_folder",
     [](const fs::path& d, const fs::path&) {
       save(d, {{"HighScore", 3500}});
       fs::create_directory(d / "progress.db-wal");
     },
     false,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");
       EXPECT_TRUE(fs::exists(d / "progress.db"));  // the store stays; only the folder moved
       // Reading the value back from disk shows that the session was saved as well as answered.
       // The script set playtoken to 9, and the store made by save() had no such key.
       EXPECT_EQ(engine::open_store(d.string(), nullptr)->get_int("playtoken"), 9);
     }},
    {"store_unreadable_mode_000",
     [](const fs::path& d, const fs::path&) {
       save(d, {{"HighScore", 3500}});
       fs::permissions(d / "progress.db", fs::perms::none);
     },
     true,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_TRUE(set_aside(d, "progress.db").empty()) << "renamed as if damaged";
       EXPECT_NE(r.errors.find("will not be saved"), std::string::npos) << r.errors;
       // Mode 000 shuts out a non-root owner too, so access is restored before the values are read
       // back to show the file was left intact.
       fs::permissions(d / "progress.db", fs::perms::owner_read | fs::perms::owner_write);
       EXPECT_EQ(engine::open_store(d.string(), nullptr)->get_int("HighScore"), 3500);
     }},
    {"store_left_by_root_readable",
     [](const fs::path& d, const fs::path&) {
       save(d, {{"HighScore", 3500}});
       fs::permissions(d / "progress.db",
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
     },
     true,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");  // shown, read-only
       EXPECT_TRUE(set_aside(d, "progress.db").empty());
       EXPECT_NE(r.errors.find("will not be saved"), std::string::npos) << r.errors;
     }},
    {"read_only_folder",
     [](const fs::path& d, const fs::path&) {
       save(d, {{"HighScore", 3500}});
       // save() has left a lock file behind. With it removed, the game would have to create one in
       // a folder where it may not create anything.
       fs::remove(d / "aliftaxi.lock");
       fs::permissions(d, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                       fs::perm_options::replace);
     },
     true,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");  // not a first-launch store
       EXPECT_NE(r.errors.find("read-only"), std::string::npos) << r.errors;
       EXPECT_TRUE(set_aside(d, "progress.db").empty());
     }},
    {"log_is_a_fifo", [](const fs::path& d, const fs::path&) { fifo(d / "aliftaxi.log"); }, false,
     [](const fs::path& d, const fs::path&, const script_result&) {
       EXPECT_TRUE(fs::is_regular_file(d / "aliftaxi.log"));  // the FIFO was moved aside
     }},
    {"store_journal_is_a_fifo",
     [](const fs::path& d, const fs::path&) {
       save(d, {{"HighScore", 3500}});
       fifo(d / "progress.db-journal");
     },
     false,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");
     }},
    {"ranking_journal_is_a_fifo",
     [](const fs::path& d, const fs::path&) { fifo(d / "ranking.db-journal"); }, false,
     [](const fs::path&, const fs::path&, const script_result&) {}},
    // A file with a second name (a hard link) is written through like a
    // link: left alone, said, and the game plays on in memory.
    {"store_is_a_hard_link",
     [](const fs::path& d, const fs::path& o) { hard_link(o, d / "progress.db"); }, false,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_TRUE(said(r, "progress.db is a link")) << r.errors;
     }},
    {"wal_is_a_hard_link",
     [](const fs::path& d, const fs::path& o) {
       save(d, {{"HighScore", 3500}});
       hard_link(o, d / "progress.db-wal");
     },
     false,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");
       EXPECT_TRUE(said(r, "progress.db-wal is a link")) << r.errors;
     }},
    {"shm_is_a_hard_link",
     [](const fs::path& d, const fs::path& o) {
       save(d, {{"HighScore", 3500}});
       hard_link(o, d / "progress.db-shm");
     },
     false,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");
     }},
    {"log_is_a_hard_link",
     [](const fs::path& d, const fs::path& o) { hard_link(o, d / "aliftaxi.log"); }, false,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_TRUE(said(r, "aliftaxi.log")) << r.errors;
     }},
    {"ranking_is_a_hard_link",
     [](const fs::path& d, const fs::path& o) { hard_link(o, d / "ranking.db"); }, false,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_TRUE(said(r, "ranking.db is a link")) << r.errors;
     }},
    // A lock file left by a run as another user (sudo) takes nothing from the
    // player: it is locked read-only, or replaced when it cannot be read.
    {"lock_left_by_root_unreadable",
     [](const fs::path& d, const fs::path&) {
       write_bytes(d / "aliftaxi.lock", "");
       fs::permissions(d / "aliftaxi.lock", fs::perms::owner_read | fs::perms::owner_write,
                       fs::perm_options::replace);
     },
     true,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_FALSE(said(r, "read-only")) << r.errors;
       EXPECT_EQ(engine::open_store(d.string(), nullptr)->get_int("playtoken"), 9);
     }},
    {"lock_left_by_root_readable",
     [](const fs::path& d, const fs::path&) {
       write_bytes(d / "aliftaxi.lock", "");
       fs::permissions(d / "aliftaxi.lock",
                       fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
                       fs::perm_options::replace);
     },
     true,
     [](const fs::path& d, const fs::path&, const script_result& r) {
       EXPECT_FALSE(said(r, "read-only")) << r.errors;
       EXPECT_EQ(engine::open_store(d.string(), nullptr)->get_int("playtoken"), 9);
     }},
    // Read-only and unreadable: what can be read is, and what cannot is said.
    {"read_only_folder_with_a_wal_and_no_shm",
     [](const fs::path& d, const fs::path&) {
       killed(d, {{"HighScore", 7}, {"HighScore", 3500}});
       fs::remove(d / "progress.db-shm");
       make_read_only(d);
     },
     true,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");  // the -wal's commits, not the main file's 7
     }},
    {"read_only_folder_with_a_damaged_wal",
     [](const fs::path& d, const fs::path&) {
       killed(d, {{"HighScore", 7}, {"HighScore", 3500}});
       std::string wal = read_bytes(d / "progress.db-wal");
       wal[wal.size() - 100] ^= 0x10;  // in the last commit
       write_bytes(d / "progress.db-wal", wal);
       make_read_only(d);
     },
     true,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_TRUE(said(r, "progress.db-wal is damaged")) << r.errors;
     }},
    {"wal_unreadable",
     [](const fs::path& d, const fs::path&) {
       save(d, {{"HighScore", 7}});
       killed(d, {{"HighScore", 3500}});
       fs::permissions(d / "progress.db-wal", fs::perms::owner_read | fs::perms::owner_write,
                       fs::perm_options::replace);
       fs::permissions(d / "progress.db", fs::perms::all, fs::perm_options::replace);
     },
     true,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 7");  // the main file, and a word for what it lacks
       EXPECT_TRUE(said(r, "cannot read")) << r.errors;
     }},
    {"shm_unreadable",
     [](const fs::path& d, const fs::path&) {
       killed(d, {{"HighScore", 7}, {"HighScore", 3500}});
       fs::permissions(d / "progress.db-shm", fs::perms::owner_read | fs::perms::owner_write,
                       fs::perm_options::replace);
       fs::permissions(d / "progress.db", fs::perms::all, fs::perm_options::replace);
       fs::permissions(d / "progress.db-wal", fs::perms::all, fs::perm_options::replace);
     },
     true,
     [](const fs::path&, const fs::path&, const script_result& r) {
       EXPECT_EQ(r.answers[0], "int 3500");
       EXPECT_TRUE(said(r, "will not be saved")) << r.errors;
     }},
};

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(saves, folder_entries, ::testing::ValuesIn(folder_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- 4: a second copy of the game ----

TEST(saves, a_second_copy_is_refused_with_its_line_and_overwrites_nothing) {
  temp_folder top;
  const fs::path dir = top.path / "data";
  game_process first(dir, {});
  first.send("store set HighScore int 3500\nstore set playtoken int 10\nframe\n");
  // Waiting for the three answers fixes the order: the first game is running and has committed
  // 3500 before the second starts. Without the wait the second could reach the folder first.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(first.answer(), "ok") << first.errors();

  // The second copy shows the progress, plays on it in memory and says so once.
  const auto second =
      run_script(dir, {"store get HighScore", "store set HighScore int 820",
                       "store set playtoken int 9", "frame", "store state", "quit"});
  ASSERT_FALSE(second.end.hung);
  EXPECT_EQ(second.answers[0], "int 3500");
  EXPECT_EQ(second.answers[3], "ok");
  EXPECT_EQ(second.answers[4], "memory: another copy holds the folder");
  std::size_t said = 0;
  // The search moves on by one character after each hit, so every occurrence is counted and a
  // repeated warning would fail the test.
  for (std::size_t at = 0; (at = second.errors.find("another copy", at)) != std::string::npos; ++at)
    ++said;
  EXPECT_EQ(said, 1u) << second.errors;

  first.send("store set playtoken int 9\nframe\n");  // the first copy spends a token
  EXPECT_EQ(first.answer(), "ok");
  EXPECT_EQ(first.answer(), "ok");
  EXPECT_FALSE(first.finish().hung);
  auto s = engine::open_store(dir.string(), nullptr);
  // HighScore is the telling value, because both copies set playtoken to 9. A result of 820 would
  // mean that the second copy's write reached the file.
  EXPECT_EQ(s->get_int("HighScore"), 3500);
  EXPECT_EQ(s->get_int("playtoken"), 9);
  const std::string log = read_bytes(dir / "aliftaxi.log");
  // Two processes writing one file at offsets of their own can leave a gap, which reads back as
  // zero bytes.
  EXPECT_EQ(log.find('\0'), std::string::npos);
}

// ---- 6: damage the open check must see ----

// A store of `n` values under keys of one width, checkpointed into one file.
std::vector<std::pair<std::string, int>> values(int n) {
  std::vector<std::pair<std::string, int>> v;
  char key[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(key, sizeof key, "HighScore-%03d", i);
    // SQLite stores an integer from 32768 to 8388607 in three bytes, and the row test counts on
    // that width. The values start at 4632615, and the largest used, for i = 399, is 4632615 +
    // 3159681 = 7792296. Beyond i = 474 they would need four bytes.
    v.push_back({key, 4632615 + i * 7919});
  }
  return v;
}

// Opens a damaged copy: either the damage is seen (one line, the file set
// aside) or every value reads exactly as saved. A wrong value read as good fails.
enum class verdict { detected, harmless, wrong_value_accepted };
verdict open_damaged(const fs::path& dir, const std::vector<std::pair<std::string, int>>& saved) {
  log_lines log;
  auto s = engine::open_store(dir.string(), log.fn());
  // Reporting damage is not enough: exactly one file must have been set aside, or the verdict is
  // the failing one. Without such a report every saved key must match, with -1 standing for a
  // missing key since no saved value is negative. The key count then catches keys that were not
  // saved.
  if (log.says("is damaged")) {
    return set_aside(dir, "progress.db").size() == 1 ? verdict::detected
                                                     : verdict::wrong_value_accepted;
  }
  for (const auto& [k, v] : saved)
    if (s->get_int(k, -1) != v) return verdict::wrong_value_accepted;
  return s->keys().size() == saved.size() ? verdict::harmless : verdict::wrong_value_accepted;
}

int long_or(int short_form, int long_form) {
  const char* env = std::getenv("ALIFTAXI_LONG");
  return env && std::string(env) == "1" ? long_form : short_form;
}

struct flip_counts {
  int detected = 0, harmless = 0;
};

// Flips one byte at a place `pick` chooses, `trials` times, in a copy of `bytes`.
flip_counts flip_trials(const fs::path& top, const std::string& bytes,
                        const std::vector<std::pair<std::string, int>>& saved, int trials,
                        std::mt19937& random, const std::function<std::size_t()>& pick) {
  flip_counts c;
  for (int t = 0; t < trials; ++t) {
    const fs::path dir = top / ("flip-" + std::to_string(t));
    fs::create_directories(dir);
    std::string damaged = bytes;
    const std::size_t at = pick();
    // The mask runs from 1 to 255 and is never 0, so the byte is sure to change. With 0 some
    // trials would open an undamaged file, and the row test, which wants every trial detected,
    // would fail.
    damaged[at] = static_cast<char>(damaged[at] ^ (1 + random() % 255));
    write_bytes(dir / "progress.db", damaged);
    const verdict v = open_damaged(dir, saved);
    EXPECT_NE(v, verdict::wrong_value_accepted) << "a flip at byte " << at << " read as good";
    (v == verdict::detected ? c.detected : c.harmless)++;
    // open_damaged has closed its store by now. Removing each copy keeps a long run from filling
    // the disk.
    fs::remove_all(dir);
  }
  return c;
}

TEST(saves, flipped_bytes_and_truncated_values_are_damage_never_a_wrong_value) {
  temp_folder top;
  // The fixed seed makes every run flip the same bytes, so a failing position can be reproduced.
  std::mt19937 random(20261224);
  const int trials = long_or(400, 4000);

  // Anywhere in a store of several pages: seen, or it touched no value.
  const auto many = values(400);
  save(top.path / "many", many);
  const std::string big = read_bytes(top.path / "many" / "progress.db");
  ASSERT_GT(big.size(), 16384u);
  const flip_counts anywhere =
      flip_trials(top.path, big, many, trials, random, [&] { return random() % big.size(); });

  // In the bytes of a stored row (its key, its value or its checksum): always seen.
  const auto few = values(20);  // one page of rows, so each row is in the file once
  save(top.path / "few", few);
  const std::string small = read_bytes(top.path / "few" / "progress.db");
  const flip_counts rows = flip_trials(top.path, small, few, trials, random, [&] {
    // The key's text locates the row in the raw file, which works only if it occurs once; the
    // expectation below checks that. A key such as HighScore-007 has 13 characters, so the flip
    // lands 0 to 23 bytes after its start: 13 for the key, 3 for the value and 8 for the checksum.
    const std::string& key = few[random() % few.size()].first;
    const std::size_t at = small.find(key);
    EXPECT_EQ(small.find(key, at + 1), std::string::npos);
    return at + random() % (key.size() + 3 + 8);  // the key, 3 bytes of value, the checksum
  });
  EXPECT_EQ(rows.detected, trials);

  // Truncated: by one byte a value's last byte would read as zero.
  for (std::size_t cut : {std::size_t{1}, std::size_t{7}, std::size_t{100}, std::size_t{4096}}) {
    const fs::path dir = top.path / ("cut-" + std::to_string(cut));
    fs::create_directories(dir);
    // The larger cuts differ in kind from the small ones: with pages of 4096 bytes, the last cut
    // removes a whole page and leaves a file that still ends on a page boundary.
    write_bytes(dir / "progress.db", small.substr(0, small.size() - cut));
    EXPECT_EQ(open_damaged(dir, few), verdict::detected) << "cut by " << cut;
  }
  std::printf(
      "flips anywhere: %d trials, %d seen as damage, %d touched no value; flips in rows: %d "
      "trials, %d seen\n",
      trials, anywhere.detected, anywhere.harmless, trials, rows.detected);
}

TEST(saves, an_older_file_without_checksums_is_read_and_migrated_not_discarded) {
  temp_folder top;
  const fs::path dir = top.path;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
  // The table is written directly through SQLite because it must lack the checksum column. Kind 0
  // holds a plain integer and kind 1 the bits of a float.
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL;"
                         "CREATE TABLE progress (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                         "NULL, bits INTEGER NOT NULL) WITHOUT ROWID;"
                         "INSERT INTO progress VALUES ('HighScore', 0, 3500), ('Time', 1, "
                         "1108764262);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  log_lines log;
  {
    auto s = engine::open_store(dir.string(), log.fn());
    EXPECT_EQ(s->get_int("HighScore"), 3500);
    // 1108764262 is 0x42166666, the bit pattern of 37.6 as a 32-bit float.
    EXPECT_FLOAT_EQ(s->get_float("Time"), 37.6f);
    s->set_int("playtoken", 10);
    ASSERT_TRUE(s->commit());
  }
  EXPECT_TRUE(log.lines.empty());
  // Migrated: the older rows now carry checksums that are checked.
  auto s = engine::open_store(dir.string(), log.fn());
  EXPECT_EQ(s->get_int("HighScore"), 3500);
  EXPECT_EQ(s->get_int("playtoken"), 10);
  EXPECT_TRUE(log.lines.empty());
  // The store is closed before the file is edited behind its back.
  s.reset();
  ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
  // This changes the value and leaves its checksum alone, which is valid SQL and a sound database
  // file. Only a checksum written during the migration can give it away.
  sqlite3_exec(db, "UPDATE progress SET bits = 3501 WHERE key = 'HighScore'", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
  // The 0 given for Time is not compared: once the damage is reported, open_damaged returns before
  // it reads any value.
  EXPECT_EQ(open_damaged(dir, {{"HighScore", 3500}, {"Time", 0}, {"playtoken", 10}}),
            verdict::detected);
  EXPECT_TRUE(log.lines.empty());
}

// ---- 7: a damaged -wal ----

TEST(saves, a_damaged_wal_is_kept_aside_and_the_dropped_bytes_are_logged) {
  struct place {
    const char* what;
    std::size_t at;
  };
  // A -wal starts with a 32-byte header, followed by frames of 24 bytes plus one 4096-byte page.
  // The first offset is 32 + 20 * 4120 + 24 + 100 = 82556, which is 100 bytes into the page of the
  // 21st frame. The salt fills bytes 16 to 23 of the header and is repeated in each frame, so
  // changing byte 17 makes the frames stop matching.
  for (const place& where : {place{"inside an early frame", 32 + 20 * (24 + 4096) + 24 + 100},
                             place{"in the header's salt", 17}}) {
    SCOPED_TRACE(where.what);
    temp_folder top;
    const fs::path live = top.path / "live", killed = top.path / "killed";
    fs::create_directories(killed);
    auto s = engine::open_store(live.string(), nullptr);
    for (int i = 0; i <= 100; ++i) {
      s->set_int("HighScore", i * 100);
      ASSERT_TRUE(s->commit());
    }
    // The files as a kill would leave them: every commit still in the -wal.
    fs::copy_file(live / "progress.db", killed / "progress.db");
    // Both files must be copied while the store is open. Closing it would move the commits into
    // progress.db and remove the -wal.
    std::string wal = read_bytes(live / "progress.db-wal");
    s.reset();
    // More than 206032 bytes means more than 50 frames. The damaged 21st therefore has many good
    // frames after it, which sets this case apart from a tail torn by a kill.
    ASSERT_GT(wal.size(), 32u + 50 * 4120u);
    wal[where.at] ^= 0x5a;
    write_bytes(killed / "progress.db-wal", wal);

    log_lines log;
    engine::open_store(killed.string(), log.fn());
    ASSERT_TRUE(log.says("progress.db-wal is damaged")) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_TRUE(log.says("bytes of it")) << log.lines[0];
    auto copies = set_aside(killed, "progress.db-wal");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_bytes(copies[0]), wal);  // kept as it was
  }
}

TEST(saves, a_wal_torn_by_a_kill_in_its_last_commit_is_not_damage) {
  temp_folder top;
  const fs::path live = top.path / "live", killed = top.path / "killed";
  fs::create_directories(killed);
  auto s = engine::open_store(live.string(), nullptr);
  for (int i = 0; i < 10; ++i) {
    s->set_int("HighScore", i);
    ASSERT_TRUE(s->commit());
  }
  fs::copy_file(live / "progress.db", killed / "progress.db");
  std::string wal = read_bytes(live / "progress.db-wal");
  s.reset();
  // The last commit wrote 9. Cutting 1000 bytes leaves its final frame incomplete, so SQLite
  // ignores that commit and the store is back at 8, with nothing to report.
  write_bytes(killed / "progress.db-wal", wal.substr(0, wal.size() - 1000));  // torn last page
  log_lines log;
  EXPECT_EQ(engine::open_store(killed.string(), log.fn())->get_int("HighScore"), 8);
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
}

// ---- 8: the ranking file ----

TEST(saves, the_ranking_file_follows_the_store_rules) {
  temp_folder top;
  // A table of another layout is damage: set aside, and scores are saved again.
  const fs::path dir = top.path;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "ranking.db").c_str(), &db), SQLITE_OK);
  sqlite3_exec(db,
               "CREATE TABLE scores (who TEXT, score REAL); INSERT INTO scores VALUES ('a', 1);",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  log_lines log;
  {
    auto board = engine::open_ranking_store(dir.string(), log.fn());
    EXPECT_TRUE(log.says("is damaged"));
    EXPECT_EQ(set_aside(dir, "ranking.db").size(), 1u);
    EXPECT_GT(board->add(0, 37, "2026-12-24 03:00").id, 0);
    EXPECT_EQ(board->state(), "saving");
  }
  // Fifty boards of one game sending at once lose none of their scores.
  {
    std::vector<std::unique_ptr<engine::ranking_store>> boards;
    for (int i = 0; i < 50; ++i)
      boards.push_back(engine::open_ranking_store(dir.string(), log.fn()));
    std::vector<std::thread> senders;
    for (auto& b : boards) {
      senders.emplace_back([&b] {
        b->add(0, 5, "2026-12-24 03:01");
        for (int tries = 0; !b->retry() && tries < 200; ++tries)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      });
    }
    for (auto& t : senders) t.join();
  }
  EXPECT_EQ(engine::open_ranking_store(dir.string(), log.fn())->top(0, 100).size(), 51u);
}

// ---- 9: the log ----

TEST(saves, the_log_is_kept_across_sessions_and_rotated_at_its_size) {
  temp_folder top;
  const fs::path dir = top.path;
  // Moving a damaged store aside is still in the log after the next launch.
  write_bytes(dir / "progress.db", std::string(8192, 'x'));
  run_script(dir, {"frame", "quit"});
  run_script(dir, {"frame", "quit"});
  const std::string log = read_bytes(dir / "aliftaxi.log");
  EXPECT_NE(log.find("is damaged"), std::string::npos) << log;

  std::string why;
  auto folder = engine::data_folder::open(dir.string(), why);
  engine::folder_log small(100);
  small.write("a line from before the log could open");
  ASSERT_TRUE(small.open(folder, why)) << why;
  for (int i = 0; i < 10; ++i) small.write("line " + std::to_string(i) + " of the session");
  const std::string now = read_bytes(dir / "aliftaxi.log"),
                    old = read_bytes(dir / "aliftaxi.log.1");
  EXPECT_LE(now.size(), 100u);
  EXPECT_NE(now.find("line 9 of"), std::string::npos) << now;
  EXPECT_NE(old.find("line"), std::string::npos) << old;
}

TEST(saves, a_failed_log_write_is_tried_again_with_the_next_line) {
  temp_folder top;
  // A file size limit stands in for a full disk, in a child so the limit stays there.
  pid_t kid = fork();
  ASSERT_GE(kid, 0);
  if (kid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    std::string why;
    auto folder = engine::data_folder::open(top.path.string(), why);
    engine::folder_log log;
    if (!folder || !log.open(folder, why)) _exit(2);
    rlimit small{200, RLIM_INFINITY}, lifted{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 10; ++i) log.write("line " + std::to_string(i) + " before the disk fills");
    if (log.waiting() == 0) _exit(3);
    setrlimit(RLIMIT_FSIZE, &lifted);
    log.write("the next line");
    _exit(log.waiting() == 0 ? 0 : 4);
  }
  int status = 0;
  waitpid(kid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string log = read_bytes(top.path / "aliftaxi.log");
  for (int i = 0; i < 10; ++i)
    EXPECT_NE(log.find("line " + std::to_string(i) + " before"), std::string::npos) << log;
  EXPECT_NE(log.find("the next line"), std::string::npos);
}

// ---- 10, 11: the console's standard output and `store state` ----

TEST(saves, a_closed_standard_output_is_no_death_and_what_was_set_is_committed) {
  temp_folder top;
  const fs::path dir = top.path / "data";
  game_process game(dir, {false, true});
  // No answer is read, because from_ is already closed. The commands only need to fit in the pipe,
  // and finish() then ends the input.
  game.send("store set HighScore int 3500\nframe\nstore get HighScore\nframe\n");
  const auto end = game.finish();
  ASSERT_FALSE(end.hung);
  // The game starts with SIGPIPE at its default, so a game that did nothing about it would die of
  // that signal on its first answer.
  EXPECT_EQ(end.signal, 0) << "killed by signal " << end.signal;
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(engine::open_store(dir.string(), nullptr)->get_int("HighScore"), 3500);
}

struct state_case {
  const char* name;
  std::function<void(const fs::path& dir)> make;
  game_process::options options;
  int commits;  // frames that each change a value before the question
  const char* answer;
};

class store_state : public ::testing::TestWithParam<state_case> {};

TEST_P(store_state, says_whether_commits_reach_the_disk) {
  temp_folder top;
  const fs::path dir = top.path / "data";
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::all);
  GetParam().make(dir);
  game_process game(dir, GetParam().options);
  std::string script;
  for (int i = 0; i < GetParam().commits; ++i)
    script += "store set k" + std::to_string(i) + " int " + std::to_string(i) + "\nframe\n";
  game.send(script + "frame\nstore state\n");
  for (int i = 0; i < 2 * GetParam().commits + 1; ++i)
    ASSERT_EQ(game.answer(), "ok") << game.errors();
  EXPECT_EQ(game.answer(), GetParam().answer) << game.errors();
  // `frame` answers `ok` whatever the state, as the protocol says.
  EXPECT_FALSE(game.finish().hung);
}

// The disk_full case caps each file at 96 * 1024 = 98304 bytes. At 4120 bytes for a -wal frame
// with its page, 23 frames fit, so 40 commits are enough to reach the limit.
const state_case state_cases[] = {
    {"fresh_folder", [](const fs::path&) {}, {}, 1, "saving"},
    {"read_only_folder",
     [](const fs::path& d) {
       save(d, {{"HighScore", 3500}});
       fs::remove(d / "aliftaxi.lock");
       fs::permissions(d, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec,
                       fs::perm_options::replace);
     },
     {true, false, 0},
     1,
     "memory: read-only"},
    {"store_not_readable",
     [](const fs::path& d) {
       save(d, {{"HighScore", 3500}});
       fs::permissions(d / "progress.db", fs::perms::owner_read | fs::perms::owner_write);
     },
     {true, false, 0},
     1,
     "memory: read-only"},
    {"disk_full", [](const fs::path&) {}, {false, false, 96 * 1024}, 40, "memory: disk full"},
};

INSTANTIATE_TEST_SUITE_P(saves, store_state, ::testing::ValuesIn(state_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(saves, store_state_when_a_damaged_file_is_set_aside_but_no_new_one_can_be_made) {
  temp_folder top;
  write_bytes(top.path / "progress.db", std::string(8192, 'x'));
  // Writes must already be failing when the store opens, because replacing the damaged file is
  // part of opening it.
  engine::store_testing::fail_writes_after(0);
  log_lines log;
  auto s = engine::store_testing::open_store_with_faults(top.path.string(), log.fn());
  // The failure switch is not tied to this store, so it is turned off before any assertion can
  // leave the test. Later tests would inherit it otherwise.
  engine::store_testing::stop_failing_writes();
  EXPECT_EQ(s->state(), "memory: damaged and set aside, but a new file cannot be made");
  EXPECT_EQ(set_aside(top.path, "progress.db").size(), 1u);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot be made"), std::string::npos) << log.lines[0];
}

// ---- the crash simulation ----

// Frames that commit five keys of one value each, a reset now and then and
// a checkpoint every 20 commits (as going to the background does). Each
// commit the store reports as written is told to `acked`.
constexpr int crash_frames = 60;
void crash_script(engine::store& s, int acked) {
  for (std::int32_t i = 1; i <= crash_frames; ++i) {
    // This happens in frames 13 and 38. The deletion shares its commit with the five sets below,
    // so an empty store is not a state that any commit produces.
    if (i % 25 == 13) s.delete_all();
    for (int k = 0; k < 5; ++k) s.set_int("c" + std::to_string(k), i);
    // The order matters: the number goes out only after commit() has returned true, so the reader
    // cannot hear of a frame that was not reported as written. A crash between the two steps
    // leaves a frame stored but not told.
    if (s.commit() && acked >= 0 && write(acked, &i, sizeof i) != sizeof i) _exit(98);
    if (i % 20 == 0) s.checkpoint();
  }
}

TEST(saves, a_crash_at_any_write_loses_no_durable_commit) {
  temp_folder top;
  const int trials = long_or(60, 1000);
  long writes = 0;
  {
    const long before = engine::store_testing::file_writes();
    auto s = engine::store_testing::open_store_with_faults((top.path / "count").string(), nullptr);
    crash_script(*s, -1);
    s.reset();
    writes = engine::store_testing::file_writes() - before;
  }
  ASSERT_GT(writes, crash_frames);
  std::mt19937 random(424242);
  int crashed = 0, set_aside_before_any_commit = 0;
  for (int t = 0; t < trials; ++t) {
    const fs::path dir = top.path / ("crash-" + std::to_string(t));
    const long at = 1 + static_cast<long>(random() % static_cast<unsigned>(writes));
    const unsigned seed = random();
    int acked_pipe[2];
    ASSERT_EQ(pipe(acked_pipe), 0);
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
      close(acked_pipe[0]);
      engine::store_testing::crash_at_write(at, seed);
      auto s = engine::store_testing::open_store_with_faults(dir.string(), nullptr);
      crash_script(*s, acked_pipe[1]);
      _exit(0);
    }
    close(acked_pipe[1]);
    std::int32_t v = 0, last_acked = 0;
    while (read(acked_pipe[0], &v, sizeof v) == sizeof v) last_acked = v;
    close(acked_pipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    ASSERT_TRUE(WIFEXITED(status)) << "trial " << t;
    if (WEXITSTATUS(status) == engine::store_testing::crashed_status) ++crashed;

    log_lines log;
    auto s = engine::open_store(dir.string(), log.fn());
    if (!log.lines.empty()) {
      // A file that fails its check is set aside, and held no commit yet;
      // so did a file cut before its first page, which is said to be empty.
      ASSERT_TRUE(log.says("moved it aside") || log.says("is empty (0 bytes)"))
          << "trial " << t << ": " << log.lines[0];
      ASSERT_EQ(last_acked, 0) << "trial " << t << " (crash at write " << at
                               << ") lost its commits: " << log.lines[0];
      ++set_aside_before_any_commit;
      continue;
    }
    const std::int32_t found = s->get_int("c0", 0);
    ASSERT_TRUE(found == last_acked || found == last_acked + 1)
        << "trial " << t << " (crash at write " << at << "): the store holds frame " << found
        << ", the last commit reported written was " << last_acked;
    for (int k = 1; k < 5; ++k) ASSERT_EQ(s->get_int("c" + std::to_string(k), 0), found);
    fs::remove_all(dir);
  }
  std::printf(
      "crash simulation: %d trials over %ld writes, %d crashed mid-run, 0 durable commits lost, "
      "%d files set aside before their first commit\n",
      trials, writes, crashed, set_aside_before_any_commit);
}

// ---- 12: long data paths ----

TEST(saves, a_data_folder_with_a_long_path_saves) {
  temp_folder top;
  // Each step adds a separator and 60 characters, so the path ends up between 700 and 760 long,
  // while each name stays well below the usual limit of 255 bytes.
  fs::path dir = top.path;
  while (dir.string().size() < 700) dir /= std::string(60, 'd');
  fs::create_directories(dir);
  {
    log_lines log;
    auto s = engine::open_store(dir.string(), log.fn());
    s->set_int("HighScore", 3500);
    ASSERT_TRUE(s->commit());
    EXPECT_EQ(s->state(), "saving");
    EXPECT_TRUE(log.lines.empty()) << log.lines[0];
  }
  EXPECT_EQ(engine::open_store(dir.string(), nullptr)->get_int("HighScore"), 3500);
  // The same folder is then passed to the real game, so its --data-dir handling is covered along
  // with the store.
  const auto r = run_script(dir, {"store get HighScore", "quit"});
  EXPECT_EQ(r.answers[0], "int 3500") << r.errors;
}

}  // namespace
