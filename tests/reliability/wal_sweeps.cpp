// A killed session's files, damaged one byte or one cut at a time: every
// acknowledged commit is either read back or the damage is said in a line.
// The -wal of progress.db and of ranking.db is flipped and cut; ranking.db
// itself is flipped and cut after a clean close. The short form visits the
// headers and a spread of bytes; ALIFTAXI_LONG=1 visits every byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kit/temp_folder.h"  // log_lines
#include "platform/store/ranking_store.h"
#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;
using test_kit::log_lines;

// The sweeps open thousands of copies: in memory (/dev/shm) where there is
// one, so that each commit's wait for the disk costs nothing.
struct temp_folder {
  fs::path path;
  temp_folder() {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "aliftaxi-sweep-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~temp_folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

constexpr int commits = 24;

bool long_form() {
  const char* env = std::getenv("ALIFTAXI_LONG");
  return env && std::string(env) == "1";
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

bool says(const log_lines& log, const std::string& part) {
  for (const auto& l : log.lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// One kind of store file: a session that makes `commits` commits (the n-th
// leaves n commits' worth of values), and a reader that says how many
// commits it finds, or -1 for values no commit left.
struct file_kind {
  const char* file;
  std::function<void(const fs::path& dir, int n)> commit;
  std::function<int(const fs::path& dir, log_lines& log)> found;
};

const file_kind progress_kind{"progress.db",
                              [](const fs::path& dir, int n) {
                                static std::unique_ptr<engine::store> s;
                                if (n == 1) s = engine::open_store(dir.string(), nullptr);
                                s->set_int("HighScore", n * 100);
                                s->set_int("k" + std::to_string(n), n);
                                if (!s->commit()) _exit(3);
                              },
                              [](const fs::path& dir, log_lines& log) {
                                auto s = engine::open_store(dir.string(), log.fn());
                                const int n = s->get_int("HighScore", 0) / 100;
                                if (s->get_int("HighScore", 0) != n * 100 ||
                                    s->keys().size() != static_cast<std::size_t>(n + (n > 0)))
                                  return -1;
                                for (int i = 1; i <= n; ++i)
                                  if (s->get_int("k" + std::to_string(i), -1) != i) return -1;
                                return n;
                              }};

const file_kind ranking_kind{
    "ranking.db",
    [](const fs::path& dir, int n) {
      static std::unique_ptr<engine::ranking_store> r;
      if (n == 1) r = engine::open_ranking_store(dir.string(), nullptr);
      if (r->add(0, 100 + n, "2026-12-31 20:00").id <= 0) _exit(3);
    },
    [](const fs::path& dir, log_lines& log) {
      auto r = engine::open_ranking_store(dir.string(), log.fn());
      const auto rows = r->top(0, 1000);
      const int n = static_cast<int>(rows.size());
      for (int i = 0; i < n; ++i)
        if (rows[i].score != 100 + n - i || rows[i].date != "2026-12-31 20:00") return -1;
      return n;
    }};

// The files a kill leaves after `commits` commits (the -wal and -shm
// included); `shm_before_last`: the -shm as it stood before the last commit.
struct killed_files {
  std::string main, wal, shm, shm_before_last;
};

killed_files killed_session(const fs::path& top, const file_kind& kind) {
  const fs::path dir = top / "session";
  fs::create_directories(dir);
  const pid_t kid = fork();
  if (kid == 0) {
    for (int n = 1; n <= commits; ++n) {
      if (n == commits)
        fs::copy_file(dir / (std::string(kind.file) + "-shm"), top / "shm-before-last");
      kind.commit(dir, n);
    }
    _exit(0);  // killed: nothing is closed or checkpointed
  }
  int status = 0;
  waitpid(kid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string f = kind.file;
  return {read_bytes(dir / f), read_bytes(dir / (f + "-wal")), read_bytes(dir / (f + "-shm")),
          read_bytes(top / "shm-before-last")};
}

struct tally {
  int kept = 0, said = 0, silent = 0;
  std::vector<std::string> silent_cases;
  void count(int found, const log_lines& log, int expected, const std::string& what) {
    if (found == expected && log.lines.empty())
      ++kept;
    else if (!log.lines.empty())
      ++said;  // damage set aside, a file left as it is: said
    else {
      ++silent;
      if (silent_cases.size() < 10)
        silent_cases.push_back(what + " read " + std::to_string(found) +
                               (log.lines.empty() ? "" : ": " + log.lines[0]));
    }
  }
};

// Opens the files as given in a fresh folder and counts the outcome.
void open_case(const fs::path& top, const file_kind& kind, const killed_files& f,
               const std::string& wal, const std::string& what, tally& t) {
  const fs::path dir = top / "case";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string name = kind.file;
  write_bytes(dir / name, f.main);
  if (!f.shm.empty()) write_bytes(dir / (name + "-shm"), f.shm);
  write_bytes(dir / (name + "-wal"), wal);
  log_lines log;
  const int found = kind.found(dir, log);
  t.count(found, log, commits, what);
}

// Byte positions to visit: every byte in the long form; in the short form
// the -wal's header, each frame header and a spread of page bytes.
std::vector<std::size_t> places(std::size_t size, std::size_t frame) {
  std::vector<std::size_t> out;
  for (std::size_t at = 0; at < size; ++at) {
    const bool header = at < 32 || (at >= 32 && frame > 0 && (at - 32) % frame < 24);
    if (long_form() || header || at % 997 == 0 || at + 1 == size) out.push_back(at);
  }
  return out;
}

class wal_sweep : public ::testing::TestWithParam<const file_kind*> {};

TEST_P(wal_sweep, a_flipped_or_cut_wal_loses_no_commit_without_a_line) {
  const file_kind& kind = *GetParam();
  temp_folder top;
  const killed_files f = killed_session(top.path, kind);
  ASSERT_GT(f.wal.size(), 32u);
  ASSERT_FALSE(f.shm.empty());
  {
    tally whole;
    open_case(top.path, kind, f, f.wal, "as left", whole);
    ASSERT_EQ(whole.kept, 1) << "the killed session's commits do not read back";
  }
  const std::size_t page =
      (static_cast<unsigned char>(f.wal[8]) << 24 | static_cast<unsigned char>(f.wal[9]) << 16 |
       static_cast<unsigned char>(f.wal[10]) << 8 | static_cast<unsigned char>(f.wal[11]));
  tally flips, cuts;
  for (std::size_t at : places(f.wal.size(), 24 + page)) {
    std::string wal = f.wal;
    wal[at] = static_cast<char>(wal[at] ^ (1 << (at % 8)));
    open_case(top.path, kind, f, wal, "a flip at byte " + std::to_string(at), flips);
    open_case(top.path, kind, f, f.wal.substr(0, at), "a cut to " + std::to_string(at) + " bytes",
              cuts);
  }
  std::printf(
      "%s-wal sweep: %d flips (%d harmless, %d said), %d cuts (%d said), %d silent losses\n",
      kind.file, flips.kept + flips.said + flips.silent, flips.kept, flips.said,
      cuts.kept + cuts.said + cuts.silent, cuts.said, flips.silent + cuts.silent);
  EXPECT_EQ(flips.silent, 0) << flips.silent_cases.front();
  EXPECT_EQ(cuts.silent, 0) << cuts.silent_cases.front();
}

// A kill in the middle of the last commit (the -shm as it stood before it,
// the -wal cut inside that commit's frames) is no damage: that commit never
// returned. The same cut with the -shm that counts it is.
TEST_P(wal_sweep, a_commit_torn_by_the_kill_is_not_damage_but_a_cut_durable_one_is) {
  const file_kind& kind = *GetParam();
  temp_folder top;
  killed_files f = killed_session(top.path, kind);
  const std::string torn = f.wal.substr(0, f.wal.size() - 1000);
  struct shm_case {
    const char* what;
    std::string shm;
    bool said;
    int found;
  };
  for (const shm_case& c :
       {shm_case{"torn before it returned", f.shm_before_last, false, commits - 1},
        shm_case{"cut after it returned", f.shm, true, commits - 1}}) {
    SCOPED_TRACE(c.what);
    killed_files one = f;
    one.shm = c.shm;
    const fs::path dir = top.path / "case";
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_bytes(dir / kind.file, one.main);
    write_bytes(dir / (std::string(kind.file) + "-shm"), one.shm);
    write_bytes(dir / (std::string(kind.file) + "-wal"), torn);
    log_lines log;
    EXPECT_EQ(kind.found(dir, log), c.found);
    EXPECT_EQ(says(log, "is damaged"), c.said) << (log.lines.empty() ? "no line" : log.lines[0]);
  }
}

// With no -shm to ask (lost to a power cut), a -wal whose header is damaged
// is still told from one torn by a crash: its frames hold pages the main
// file does not. Every bit of the header, flipped.
TEST_P(wal_sweep, without_a_shm_a_damaged_wal_header_is_still_said) {
  const file_kind& kind = *GetParam();
  temp_folder top;
  killed_files f = killed_session(top.path, kind);
  f.shm.clear();
  tally flips;
  open_case(top.path, kind, f, f.wal, "as left", flips);
  ASSERT_EQ(flips.kept, 1) << "without its -shm the -wal does not read back";
  for (int bit = 0; bit < 32 * 8; ++bit) {
    std::string wal = f.wal;
    wal[bit / 8] = static_cast<char>(wal[bit / 8] ^ (1 << (bit % 8)));
    open_case(top.path, kind, f, wal, "header bit " + std::to_string(bit), flips);
  }
  std::printf("%s-wal header without a -shm: 256 flips, %d said, %d silent losses\n", kind.file,
              flips.said, flips.silent);
  EXPECT_EQ(flips.silent, 0) << flips.silent_cases.front();
}

INSTANTIATE_TEST_SUITE_P(saves, wal_sweep, ::testing::Values(&progress_kind, &ranking_kind),
                         [](const auto& info) {
                           return std::string(info.param == &progress_kind ? "progress"
                                                                           : "ranking");
                         });

// ranking.db after a clean close, flipped and cut: the board reads exactly
// as saved, or the damage is said and the file set aside.
TEST(saves, a_flipped_or_cut_ranking_file_is_never_a_wrong_score) {
  temp_folder top;
  const fs::path saved = top.path / "saved";
  {
    auto r = engine::open_ranking_store(saved.string(), nullptr);
    for (int n = 1; n <= commits; ++n) r->add(0, 100 + n, "2026-12-31 20:00");
  }
  const std::string file = read_bytes(saved / "ranking.db");
  ASSERT_FALSE(fs::exists(saved / "ranking.db-wal")) << "not checkpointed at close";
  tally flips, cuts;
  const auto one = [&](const std::string& bytes, const std::string& what, tally& t) {
    const fs::path dir = top.path / "case";
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_bytes(dir / "ranking.db", bytes);
    log_lines log;
    const int found = ranking_kind.found(dir, log);
    t.count(found, log, commits, what);
  };
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (!long_form() && at % 61 != 0 && at < file.size() - 400)
      continue;  // the rows sit at the page ends
    std::string bytes = file;
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << (at % 8)));
    one(bytes, "a flip at byte " + std::to_string(at), flips);
    if (long_form() || at % 509 == 0)
      one(file.substr(0, at), "a cut to " + std::to_string(at), cuts);
  }
  std::printf(
      "ranking.db sweep: %d flips (%d harmless, %d said), %d cuts (%d said), %d silent losses\n",
      flips.kept + flips.said + flips.silent, flips.kept, flips.said,
      cuts.kept + cuts.said + cuts.silent, cuts.said, flips.silent + cuts.silent);
  EXPECT_EQ(flips.silent, 0) << flips.silent_cases.front();
  EXPECT_EQ(cuts.silent, 0) << cuts.silent_cases.front();
}

}  // namespace
