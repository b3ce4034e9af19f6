// The service under a stream of submissions while its primary fails: the
// Redis primary killed under scripts/ranking-server (Sentinel promotes the
// replica; rankd itself killed mid-stream is restart_test.cpp's). Clients
// resend with the same nonce until answered, as the game's outbox does.
// Afterwards every acknowledged submission is kept, each run once, and each
// player's row holds at least their best acknowledged value.
#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "service_fixture.h"
#include "verify/gzip.h"

namespace rankd_test {
namespace {

using clock_type = std::chrono::steady_clock;

struct acked {
  std::string player_name;
  long long value;
  std::string run_id;
  clock_type::time_point sent;
};

// Players taking turns sending runs of rising value, each resent with the
// same body until rankd answers for good or `give_up` passes.
class submission_stream {
 public:
  submission_stream(int port, int players, int threads) : port_(port) {
    for (int t = 0; t < threads; ++t) {
      groups_.emplace_back();
      for (int k = t; k < players; k += threads) {
        auto p = std::make_unique<player_client>(port);
        answer a;
        wait_until([&] { return (a = p->join("p" + std::to_string(k))).status == 201; },
                   std::chrono::seconds(10));
        if (a.status != 201) throw std::runtime_error("cannot register: " + a.body.dump());
        names_[p.get()] = "p" + std::to_string(k);
        groups_.back().push_back(std::move(p));
      }
    }
  }

  void start() {
    for (auto& g : groups_) threads_.emplace_back([this, &g] { send_from(g); });
  }
  void stop() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }
  std::vector<acked> acknowledged() {
    std::lock_guard<std::mutex> hold(lock_);
    return acked_;
  }
  std::size_t sent() const { return sent_; }

 private:
  void send_from(std::vector<std::unique_ptr<player_client>>& group) {
    const std::string recording = rankd::base64_encode(rankd::gzip("a recording of another build"));
    for (std::size_t turn = 0; !stop_ && sent_ < max_sends; ++turn) {
      player_client& p = *group[turn % group.size()];
      const long long value = ++next_value_;
      // Another build's version: kept unverified at once, no replay needed.
      const std::string body = nlohmann::json{
          {"value", value},         {"game_seconds", 600.0},
          {"version", "0.0.1"},     {"state", "0123456789abcdef"},
          {"recording", recording}, {"nonce", fresh_nonce()},
          {"time", now_s()}}.dump();
      const auto first_sent = clock_type::now();
      ++sent_;
      for (;;) {
        const auto try_sent = clock_type::now();
        answer a = p.call("POST", "/v1/boards/shooter/runs", body);
        if (accepted(a)) {
          std::lock_guard<std::mutex> hold(lock_);
          acked_.push_back({names_[&p], value, a.body.value("run_id", ""), try_sent});
          break;
        }
        if ((a.status != 0 && a.status != 503) || clock_type::now() - first_sent > give_up) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
  }

  static constexpr std::size_t max_sends = 4000;  // the stream is bounded in count as well as time
  static constexpr std::chrono::seconds give_up{30};
  int port_;
  std::vector<std::vector<std::unique_ptr<player_client>>> groups_;
  std::map<const player_client*, std::string> names_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<long long> next_value_{0};
  std::atomic<std::size_t> sent_{0};
  std::mutex lock_;
  std::vector<acked> acked_;
};

// Every acknowledged run is known and settled once; every player's row is
// there once, at least at their best acknowledged value.
void expect_every_acknowledged_kept(int port, const std::vector<acked>& acks) {
  ASSERT_FALSE(acks.empty());
  player_client reader(port);
  std::set<std::string> ids;
  std::map<std::string, long long> best;
  for (const acked& a : acks) {
    EXPECT_TRUE(ids.insert(a.run_id).second) << "run " << a.run_id << " acknowledged twice";
    best[a.player_name] = std::max(best[a.player_name], a.value);
  }
  // Settled by the workers (the queue survived too).
  for (const acked& a : acks) {
    answer s;
    const bool settled = wait_until(
        [&] {
          s = reader.get("/v1/runs/" + a.run_id);
          return s.status == 200 && s.body.value("status", "") != "checking";
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(settled) << a.run_id << ": " << s.status << " " << s.body.dump();
    EXPECT_EQ(s.body.value("status", ""), "unverified") << a.run_id;
  }
  answer top = reader.get("/v1/boards/shooter?top=100");
  ASSERT_EQ(top.status, 200);
  std::map<std::string, long long> rows;
  for (const auto& row : top.body["rows"]) {
    const std::string name = row["name"];
    EXPECT_TRUE(rows.emplace(name, row["value"].get<long long>()).second)
        << name << " is on the board twice";
  }
  for (const auto& [name, value] : best) {
    ASSERT_TRUE(rows.count(name)) << name << "'s acknowledged best " << value
                                  << " is not on the board";
    EXPECT_GE(rows[name], value) << name;
  }
}

// scripts/ranking-server over a folder of the test's own, stopped at the end
// however the test ends, with nothing left running.
class ranking_server {
 public:
  explicit ranking_server(const std::filesystem::path& dir) : dir_(dir), port_(free_port()) {
    script_.start(
        {"/bin/bash", RANKING_SERVER_SCRIPT, "--no-build", "--build-dir", BUILD_DIR, "--port",
         std::to_string(port_), "--data", (dir / "service").string(), "--workers", "2", "--",
         "--player-rate", "0", "--address-rate", "0", "--reclaim-after", "2"},
        dir / "ranking-server.log");
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(0, 200000);
    if (!wait_until([&] { return static_cast<bool>(probe.Get("/healthz")); },
                    std::chrono::seconds(30)))
      throw std::runtime_error("scripts/ranking-server did not start: " +
                               file("ranking-server.log"));
  }
  ~ranking_server() {
    script_.stop(SIGTERM);
    // Had the script died first, what it started would be left: stop it too.
    std::ifstream in(dir_ / "service/ports");
    std::string name;
    int port, pid;
    while (in >> name >> port >> pid) kill(pid, SIGKILL);
  }
  int port() const { return port_; }
  int pid_of(const std::string& which) const {
    std::ifstream in(dir_ / "service/ports");
    std::string name;
    int port, pid;
    while (in >> name >> port >> pid)
      if (name == which) return pid;
    return -1;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir_ / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path dir_;
  int port_;
  child script_;
};

TEST(failover, the_primary_killed_under_a_stream_loses_no_acknowledged_submission) {
  ASSERT_GE(sodium_init(), 0);
  test_kit::temp_folder folder;
  ranking_server service(folder.path);
  submission_stream stream(service.port(), 24, 3);
  stream.start();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const int primary = service.pid_of("primary");
  ASSERT_GT(primary, 0);
  const auto killed = clock_type::now();
  ASSERT_EQ(kill(primary, SIGKILL), 0);
  // The stream goes on until it is answered again for a while, or 20 s.
  wait_until(
      [&] {
        for (const acked& a : stream.acknowledged())
          if (a.sent > killed + std::chrono::seconds(1)) return true;
        return false;
      },
      std::chrono::seconds(20));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  stream.stop();
  const auto acks = stream.acknowledged();
  // Back within 10 s: the first submission sent a second after the kill and
  // acknowledged was sent within 10 s of it.
  std::optional<clock_type::time_point> back;
  for (const acked& a : acks)
    if (a.sent > killed && (!back || a.sent < *back)) back = a.sent;
  ASSERT_TRUE(back) << "nothing was acknowledged after the primary went";
  EXPECT_LT(*back - killed, std::chrono::seconds(10));
  expect_every_acknowledged_kept(service.port(), acks);
  if (HasFailure()) std::cerr << "rankd's log:\n" << service.file("service/rankd.log");
}

}  // namespace
}  // namespace rankd_test
