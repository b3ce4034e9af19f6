// The replay runner over the game's real --verify in its sandbox: a real
// run is verified; each kind of forgery is refused with its reason; a
// hostile or endless recording is refused within its limits; another
// version is kept unverified.
#include "verify/verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "verify/gzip.h"
#include "verify/sandbox.h"

using namespace rankd;

namespace {

// A fixture that cannot be opened reads as empty; real_claim's substr(6, 16) then throws
// out_of_range.
std::string file(const std::string& name) {
  std::ifstream in(std::string(ALIFTAXI_REPLAY_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

verify_settings settings() {
  verify_settings s;
  s.game_binary = ALIFTAXI_GAME;
  s.game_version = "0.1.0";
  s.assets_dir = ALIFTAXI_BUILT_ASSETS;
  // Twice the default, while the CPU limit stays at its 30 seconds.
  s.wall_timeout = std::chrono::seconds(60);
#if defined(__SANITIZE_ADDRESS__)
  s.memory_bytes = 0;  // the sanitizers reserve terabytes of address space they never use
#endif
  s.log = [](const std::string& l) { std::cerr << l << "\n"; };
  return s;
}

// The shooter fixture's run as the game would send it.
run_claim real_claim() {
  // These figures belong to shooter_over.rec and must change with it: the "as played" row needs
  // them to agree with the replay.
  run_claim c;
  c.board = "0";
  c.value = "46";
  c.game_seconds = 100.885;
  c.version = "0.1.0";
  const std::string state = file("shooter_over.state");
  // Skips the six characters of "state " and takes the 16 digits, leaving out whatever follows,
  // such as a newline.
  c.state = state.substr(6, 16);  // "state HEX16"
  c.recording_gz = gzip(file("shooter_over.rec"));
  return c;
}

}  // namespace

// Each row changes one thing in a true claim. verify_run and judge stop at the first mismatch, so
// a row must pass the checks that come before the one it names; reordering those checks can change
// the reasons expected here.
TEST(verify_run, a_real_run_is_verified_and_each_forgery_refused_with_its_reason) {
  const verify_settings s = settings();
  // Holds for rlimits too, so it shows that a sandbox is on, not how strong it is.
  EXPECT_NE(sandbox_in_use(s), "off");
  struct row {
    const char* what;
    std::function<void(run_claim&)> forge;
    verdict_status status;
    const char* reason;
  };
  // Captured by reference in two rows, which edit copies of it, so it has to outlive the table.
  const std::string rec = file("shooter_over.rec");
  // The slowed-clock row claims 150 game seconds, for which the replay would have to report at
  // least 147 real ones. Its state is left true, which shows that the clock check works by itself.
  const row rows[] = {
      {"as played", [](run_claim&) {}, verdict_status::verified, ""},
      {"value edited", [](run_claim& c) { c.value = "4700"; }, verdict_status::rejected,
       "value-mismatch"},
      {"inputs edited",
       [&](run_claim& c) {
         std::string edited = rec;
         // Flips the lowest bit of the middle byte and keeps the length. The row expects the
         // replay still to run through, but to end in another state.
         edited[edited.size() / 2] ^= 0x01;  // a frame's bit or time somewhere in the run
         c.recording_gz = gzip(edited);
       },
       verdict_status::rejected, "state-mismatch"},
      {"slowed clock", [](run_claim& c) { c.game_seconds = 150.0; }, verdict_status::rejected,
       "slowed-clock"},
      {"state edited", [](run_claim& c) { c.state = "0123456789abcdef"; }, verdict_status::rejected,
       "state-mismatch"},
      {"another board", [](run_claim& c) { c.board = "practice"; }, verdict_status::rejected,
       "no-new-best"},
      {"another version", [](run_claim& c) { c.version = "0.0.9"; }, verdict_status::unverified,
       "unsupported-version"},
      {"a newer format",
       [&](run_claim& c) {
         std::string newer = rec;
         // Index 8 is the byte just after the eight characters "ALIFREC\n" with which the handmade
         // recordings below begin. The row expects the recording to be called unsupported, not
         // damaged.
         newer[8] = 3;
         c.recording_gz = gzip(newer);
       },
       verdict_status::unverified, "unsupported-version"},
      {"not gzip", [](run_claim& c) { c.recording_gz = "ALIFREC\n\x01"; }, verdict_status::rejected,
       "bad-recording"},
      {"hostile",
       [](run_claim& c) {
         c.recording_gz = gzip(std::string("ALIFREC\n\x01\x01\xff\xff\xff\xff\x0f", 13));
       },
       verdict_status::rejected, "bad-recording"},
  };
  for (const row& r : rows) {
    // Built afresh for each row, so that no forgery carries over into the next.
    run_claim c = real_claim();
    r.forge(c);
    const verdict v = verify_run(s, c);
    // The std::string on one side makes this compare text; two plain char pointers would be
    // compared by address.
    EXPECT_EQ(status_name(v.status), std::string(status_name(r.status)))
        << r.what << ": " << v.reason;
    EXPECT_EQ(v.reason, r.reason) << r.what;
  }
}

TEST(verify_run, a_replay_over_its_wall_time_is_killed_and_refused) {
  verify_settings s = settings();
  // Far too short for a replay to end, so the run takes the timeout path. The ten-second bound
  // below shows that the call comes back soon after the kill.
  s.wall_timeout = std::chrono::milliseconds(1);
  const auto begun = std::chrono::steady_clock::now();
  const verdict v = verify_run(s, real_claim());
  EXPECT_EQ(v.status, verdict_status::rejected);
  EXPECT_EQ(v.reason, "bad-recording");
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(10));
}

TEST(verify_run, a_gzip_bomb_is_refused_before_it_is_unpacked) {
  std::string out, error;
  // 64 MiB of zeros deflate to roughly a thousandth of that, while the limit below is 1 MiB, or
  // the 1048576 bytes named in the error.
  const std::string bomb = gzip(std::string(64u << 20, '\0'));
  EXPECT_FALSE(gunzip(bomb, 1u << 20, out, error));
  EXPECT_NE(error.find("more than 1048576 bytes"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());
  // The limit of 1 GiB is ample here, so these two can fail only for the cut stream and for the
  // byte after its end.
  EXPECT_FALSE(gunzip(bomb.substr(0, bomb.size() / 2), 1u << 30, out, error));
  EXPECT_FALSE(gunzip(bomb + "x", 1u << 30, out, error));
  ASSERT_TRUE(gunzip(gzip("ALIFREC\n"), 100, out, error)) << error;
  EXPECT_EQ(out, "ALIFREC\n");
}

TEST(sandbox, a_child_sees_no_network_and_writes_its_own_folder) {
  for (sandbox_kind kind : {sandbox_kind::bubblewrap, sandbox_kind::namespaces}) {
    // bubblewrap is skipped where it was not chosen; namespaces has no such check, so the test
    // fails on a machine that refuses to unshare.
    if (kind == sandbox_kind::bubblewrap && best_sandbox() != sandbox_kind::bubblewrap) continue;
    char pattern[] = "/tmp/rankd-sandbox-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    sandbox_job job;
    job.kind = kind;
    job.folder = pattern;
    // Joined by &&, so exit code 0 means that both the write and the read worked.
    job.argv = {"/bin/sh", "-c", "touch written && cat /proc/net/dev"};
    job.env = {"PATH=/usr/bin:/bin"};
    const sandbox_result r = run_sandboxed(job);
    EXPECT_EQ(r.exit_code, 0) << sandbox_name(kind) << ": " << r.err;
    // Only the loopback, and it is down: no way out.
    EXPECT_NE(r.out.find("lo:"), std::string::npos) << sandbox_name(kind) << ": " << r.out;
    // /proc/net/dev puts a colon after each interface's name, so a single colon means a single
    // interface.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), ':'), 1)
        << sandbox_name(kind) << ": " << r.out;
    EXPECT_TRUE(std::filesystem::exists(std::string(pattern) + "/written")) << sandbox_name(kind);
    if (kind == sandbox_kind::bubblewrap) {
      // Nothing of the machine beyond /usr and the bound paths.
      job.argv = {"/bin/sh", "-c", "ls /etc /home /root 2>&1; ls /"};
      const sandbox_result view = run_sandboxed(job);
      // Only the text is checked: ls may well fail for folders that are not there.
      EXPECT_EQ(view.out.find("passwd"), std::string::npos) << view.out;
    }
    std::filesystem::remove_all(pattern);
  }
}
