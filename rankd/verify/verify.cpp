/*
 * Decides whether a claimed run holds by replaying its recording. verify_run turns away unknown
 * boards and other versions, gunzips the recording into a private folder and runs the game over it
 * through run_sandboxed. It then sorts the outcome by timeout, signal and exit status, and only a
 * replay that exits 0 reaches judge, which compares the printed report with the claim. A fault
 * found in the run gives rejected; a version that cannot be replayed, or trouble on this side,
 * gives unverified.
 */
#include "verify/verify.h"

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/base/boards.h"
#include "verify/gzip.h"
#include "verify/sandbox.h"

namespace rankd {

namespace fs = std::filesystem;

namespace {

// Exit statuses of the game's --verify.
constexpr int replayed = 0, damaged = 2, unsupported = 3;
constexpr double clock_slack = 0.02;  // real time may fall this fraction short of game time

verdict rejected(std::string why) { return {verdict_status::rejected, std::move(why)}; }
verdict unverified(std::string why) { return {verdict_status::unverified, std::move(why)}; }

void say(const verify_settings& s, const std::string& line) {
  if (s.log)
    s.log(line);
  else
    std::cerr << line << '\n';
}

// The assets the game reads, found as it finds them from where it lies.
std::string assets_of(const verify_settings& s) {
  // The first match wins: the setting, a non-empty ALIFTAXI_ASSETS, then an assets folder beside
  // the binary. The last path is returned without a look at whether it exists: for /opt/a/bin/game
  // it is /opt/a/share/aliftaxi.
  if (!s.assets_dir.empty()) return s.assets_dir;
  if (const char* env = std::getenv("ALIFTAXI_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path bin = fs::path(s.game_binary).parent_path();
  if (fs::is_directory(bin / "assets", ec)) return (bin / "assets").string();
  return (bin / "../share/aliftaxi").lexically_normal().string();
}

// Takes only text that strtod reads to its end and that is finite, so "", "12x", "nan" and "1e999"
// give nothing.
std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char may hold, hence the inner cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A folder only this process may enter, removed when it goes.
struct private_folder {
  fs::path path;
  explicit private_folder(const std::string& under) {
    std::error_code ec;
    const fs::path base = under.empty() ? fs::temp_directory_path(ec) : fs::path(under);
    std::string pattern = (base / "rankd-verify-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern then holds the real name. On failure path
    // stays empty: the caller must check it, and the destructor removes nothing.
    if (mkdtemp(pattern.data())) path = pattern;  // mode 0700
  }
  ~private_folder() {
    // With an error_code a failed removal is passed over instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// What the game's --verify printed, word after word.
std::map<std::string, std::string> lines_of(const std::string& out) {
  // The first word is the key and the rest of the line its value, so "value 46" gives value -> 46.
  // A line without a space is dropped, and of two lines with one key the first is kept.
  std::map<std::string, std::string> m;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (const auto sp = line.find(' '); sp != std::string::npos)
      m.emplace(line.substr(0, sp), line.substr(sp + 1));
  return m;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// The replay's report against the claim.
verdict judge(const verify_settings& s, const engine::board_info& board, const run_claim& claim,
              const std::map<std::string, std::string>& got) {
  // A missing key reads as empty, which number() and the size checks below refuse.
  auto at = [&](const char* k) {
    const auto it = got.find(k);
    return it == got.end() ? std::string() : it->second;
  };
  if (at("version") != s.game_version) return unverified("unsupported-version");
  const auto game = number(at("game_seconds")), real = number(at("real_seconds"));
  if (!game || !real || at("state").size() != 16 || at("value").empty())
    return unverified("verifier-failed");
  // A claim of 100 game seconds needs at least 98 real ones. This comes before the state check, so
  // a claim that fails both is called a slowed clock.
  if (*real < claim.game_seconds * (1.0 - clock_slack)) return rejected("slowed-clock");
  // Only the claim is lowered, so the game's own digits match only in lower case.
  if (lower(claim.state) != at("state")) return rejected("state-mismatch");
  if (at("value") == "none") return rejected("no-new-best");
  const auto claimed = number(claim.value), reached = number(at("value"));
  if (!claimed || !reached) return rejected("value-mismatch");
  // Boards counted in seconds are compared in whole milliseconds: 41.250 and 41.2503 both round to
  // 41250. On the others the two numbers must be equal.
  const bool same = board.seconds ? std::llround(*claimed * 1000) == std::llround(*reached * 1000)
                                  : *claimed == *reached;
  if (!same) return rejected("value-mismatch");
  // The state holds the game clock, so only the claim's own figure can differ.
  if (std::fabs(claim.game_seconds - *game) > std::max(0.5, 0.01 * *game))
    return rejected("state-mismatch");
  // Reached only if the claimed game time lies within half a second or 1% of the replay's,
  // whichever is larger: for 100.885 seconds that is about 1.009.
  return {verdict_status::verified, ""};
}

}  // namespace

const char* status_name(verdict_status s) {
  switch (s) {
    case verdict_status::verified:
      return "verified";
    case verdict_status::rejected:
      return "rejected";
    case verdict_status::unverified:
      return "unverified";
  }
  return "unverified";
}

std::string sandbox_in_use(const verify_settings& settings) {
  // With the sandbox on, the first call may itself start the probe children; with it off, nothing
  // is started.
  return settings.sandbox ? sandbox_name(best_sandbox()) : sandbox_name(sandbox_kind::off);
}

verdict verify_run(const verify_settings& s, const run_claim& claim) {
  // Standard exceptions, a failed allocation among them, end as a logged verifier-failed instead
  // of reaching the caller.
  try {
    const engine::board_info* board = engine::find_board(claim.board);
    if (!board) return rejected("no-such-board");
    if (claim.version != s.game_version) return unverified("unsupported-version");
    std::string bytes, error;
    if (!gunzip(claim.recording_gz, s.max_recording_bytes, bytes, error))
      return rejected("bad-recording");

    const sandbox_kind kind = s.sandbox ? best_sandbox() : sandbox_kind::off;
    // Logged once a process, with the kind that the first call to get here uses.
    static std::once_flag said;
    std::call_once(
        said, [&] { say(s, std::string("rankd: verification sandbox: ") + sandbox_name(kind)); });

    // Lives to the end of the try block, so each return below also removes the recording and the
    // game's data.
    private_folder folder(s.work_dir);
    if (folder.path.empty()) {
      say(s, "rankd: verify: cannot make a private folder under " +
                 (s.work_dir.empty() ? "the temporary folder" : s.work_dir));
      return unverified("verifier-failed");
    }
    const std::string rec = (folder.path / "run.rec").string();
    {
      // The inner block closes the file, and so flushes it, before the child opens it.
      std::ofstream out(rec, std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        say(s, "rankd: verify: cannot write " + rec);
        return unverified("verifier-failed");
      }
    }
    bytes = {};
    std::error_code ec;
    // Made absolute because the child changes into its own folder, where a relative path would
    // lead elsewhere.
    const std::string game = fs::absolute(s.game_binary, ec).string();
    const std::string assets = fs::absolute(assets_of(s), ec).string();
    sandbox_job job;
    job.kind = kind;
    job.argv = {game,
                "--verify",
                rec,
                "--board",
                claim.board,
                "--data-dir",
                (folder.path / "data").string()};
    job.env = {"ALIFTAXI_ASSETS=" + assets, "HOME=" + folder.path.string(),
               "TMPDIR=" + folder.path.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    // Under bubblewrap the child sees the recording only because it lies in the job's folder,
    // which is bound as well.
    job.read_only = {game, assets};
    job.folder = folder.path.string();
    job.wall_timeout = s.wall_timeout;
    job.cpu_seconds = s.cpu_seconds;
    job.memory_bytes = s.memory_bytes;
    const sandbox_result r = run_sandboxed(job);
    if (!r.started) {
      say(s, "rankd: verify: cannot start the game: " + r.error);
      return unverified("verifier-failed");
    }
    // Tested before the exit codes: a child ended by a signal has exit_code -1, which would
    // otherwise pass for a failure of the verifier.
    if (r.timed_out || r.signal != 0) {
      // Over its wall time or CPU time, or out of memory: the run is refused.
      say(s, "rankd: verify: the replay " +
                 (r.timed_out ? "ran over " + std::to_string(s.wall_timeout.count()) + " ms"
                              : "ended by signal " + std::to_string(r.signal)));
      return rejected("bad-recording");
    }
    if (r.exit_code == damaged) return rejected("bad-recording");
    if (r.exit_code == unsupported) return unverified("unsupported-version");
    if (r.exit_code != replayed) {
      say(s, "rankd: verify: the game exited with " + std::to_string(r.exit_code) + ": " +
                 first_line(r.err));
      return unverified("verifier-failed");
    }
    return judge(s, *board, claim, lines_of(r.out));
  } catch (const std::exception& e) {
    say(s, std::string("rankd: verify: ") + e.what());
    return unverified("verifier-failed");
  }
}

}  // namespace rankd
