// The rankd tests' own servers: a redis-server and a rankd on free loopback
// ports, started and stopped by the test, with their logs in a temp folder.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rankd_test {

int free_port();
bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds limit);

class child {
 public:
  child() = default;
  child(const child&) = delete;
  child& operator=(const child&) = delete;
  ~child() { stop(SIGKILL); }
  // Starts argv[0] with its output appended to `log`.
  void start(const std::vector<std::string>& argv, const std::filesystem::path& log);
  void stop(int sig = SIGTERM);  // and waits for it
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

class redis_server {
 public:
  explicit redis_server(const std::filesystem::path& dir);
  void start();  // keeps its data (AOF) in dir across restarts
  void stop() { proc_.stop(SIGTERM); }
  int port() const { return port_; }

 private:
  std::filesystem::path dir_;
  int port_;
  child proc_;
};

class rankd_server {
 public:
  rankd_server(const std::filesystem::path& dir, int redis_port,
               std::vector<std::string> extra = {});
  void start();  // and waits until it answers
  void stop(int sig = SIGTERM) { proc_.stop(sig); }
  int port() const { return port_; }
  std::string log() const;

 private:
  std::filesystem::path dir_;
  int redis_port_;
  int port_;
  std::vector<std::string> extra_;
  child proc_;
};

}  // namespace rankd_test
