/*
 * Picks loopback ports and runs redis-server and rankd as child processes for the tests. Each
 * server draws its port once, in its constructor, so a stop followed by a start comes back at the
 * same address. start launches the program through child and then polls until the server answers,
 * throwing if ten seconds pass without that. The Redis must be up first, as rankd is given its
 * port. Output goes to a log in the test's folder, which rankd's start quotes when it fails.
 */
#include "servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace rankd_test {

// A random free port below the kernel's range for outgoing connections, so
// that neither a client's connection nor another test asking the kernel for
// "any port" lands on it while a server here is stopped and started again.
int free_port() {
  // Seeded once per process; later calls carry on the same sequence.
  static std::mt19937 pick(std::random_device{}());
  std::uniform_int_distribution<int> ports(20000, 31999);
  for (int attempt = 0; attempt < 200; ++attempt) {
    int port = ports(pick);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (free) return port;
  }
  throw std::runtime_error("no free port");
}

// The last check after the limit means that ready runs at least once, even with a limit of zero.
bool wait_until(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ready();
}

void child::start(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  // Built before fork, since a child forked from a process with threads should not allocate. The
  // pointers borrow argv's strings; execv wants a null at the end.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    // Appending keeps the output of earlier starts, so a restarted server's log follows on from
    // the last.
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      close(fd);
    }
    execv(args[0], args.data());
    // Reached only if execv fails. _exit skips the exit handlers and destructors that the child
    // copied from the test.
    _exit(127);
  }
  pid_ = pid;
}

void child::stop(int sig) {
  // Makes a second stop do nothing, such as the destructor's after an explicit one.
  if (pid_ <= 0) return;
  kill(pid_, sig);
  int status = 0;
  // Reaps the process and returns once it has ended, so its port can be bound again by the next
  // start.
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

namespace {

bool redis_answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (ok) {
    const char ping[] = "PING\r\n";
    ok = write(fd, ping, sizeof ping - 1) == static_cast<ssize_t>(sizeof ping - 1);
    char buf[16] = {};
    // A connection alone is not enough: while Redis loads its data it accepts connections but
    // answers PING with an error.
    ok = ok && read(fd, buf, sizeof buf - 1) > 0 && std::string(buf).rfind("+PONG", 0) == 0;
  }
  close(fd);
  return ok;
}

}  // namespace

redis_server::redis_server(const std::filesystem::path& dir) : dir_(dir), port_(free_port()) {}

void redis_server::start() {
  proc_.start({REDIS_SERVER_PROGRAM, "--port", std::to_string(port_), "--bind", "127.0.0.1",
               "--dir", dir_.string(), "--appendonly", "yes", "--appendfsync", "always", "--save",
               "", "--daemonize", "no"},
              dir_ / "redis.log");
  if (!wait_until([this] { return redis_answers(port_); }, std::chrono::seconds(10))) {
    throw std::runtime_error("redis-server did not start");
  }
}

rankd_server::rankd_server(const std::filesystem::path& dir, int redis_port,
                           std::vector<std::string> extra)
    : dir_(dir), redis_port_(redis_port), port_(free_port()), extra_(std::move(extra)) {}

void rankd_server::start() {
  std::vector<std::string> argv = {RANKD_PROGRAM, "--port", std::to_string(port_), "--redis",
                                   "127.0.0.1:" + std::to_string(redis_port_)};
  argv.insert(argv.end(), extra_.begin(), extra_.end());
  proc_.start(argv, dir_ / "rankd.log");
  httplib::Client probe("127.0.0.1", port_);
  probe.set_connection_timeout(0, 200000);
  // An answer of any status counts, even a 503; only a failed request is tried again.
  if (!wait_until([&] { return static_cast<bool>(probe.Get("/healthz")); },
                  std::chrono::seconds(10))) {
    throw std::runtime_error("rankd did not start:\n" + log());
  }
}

std::string rankd_server::log() const {
  std::ifstream in(dir_ / "rankd.log");
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace rankd_test
