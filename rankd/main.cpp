// rankd: the ranking service. Settings from the command line and a config
// file; the HTTP front on its threads; verification threads beside it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <thread>

#include "http/server.h"
#include "log.h"
#include "service.h"
#include "settings.h"
#include "signing.h"
#include "verify_pool.h"

namespace {

// What `game --version` prints, its last word ("aliftaxi 0.1.0" -> "0.1.0");
// empty when it cannot be run. The program is run directly, no shell.
std::string ask_game_version(const std::string& game) {
  int out[2];
  if (pipe(out) != 0) return "";
  pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    return "";
  }
  if (pid == 0) {
    // Standard output becomes a copy of the pipe's write end, so both original descriptors can be
    // closed before the game starts.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(game.c_str(), game.c_str(), "--version", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, and the nonzero status makes the parent answer "".
    _exit(127);
  }
  // While the parent held this end open, read would never report the end of the output.
  close(out[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  // Stops once 4096 bytes or more are held; the last append can take the text to 4351 at most.
  while ((n = read(out[0], buf, sizeof buf)) > 0 && text.size() < 4096)
    text.append(buf, static_cast<size_t>(n));
  // Closed before waitpid, so a game that is still writing gets an error instead of blocking on a
  // full pipe and keeping the parent waiting.
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
  // The trailing newline must go first: in "aliftaxi 0.1.0\n" the search below would stop at it
  // and return an empty word.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
    text.pop_back();
  auto space = text.find_last_of(" \n");
  return space == std::string::npos ? text : text.substr(space + 1);
}

std::string store_words(const rankd::settings& s) {
  if (s.sentinels.empty()) return "Redis at " + s.redis.host + ":" + std::to_string(s.redis.port);
  std::string out = "the primary '" + s.master_name + "' from sentinels";
  for (const auto& e : s.sentinels) out += " " + e.host + ":" + std::to_string(e.port);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  rankd::parsed_settings parsed = rankd::parse_settings(argc, argv);
  if (parsed.help) {
    std::cout << rankd::settings_help();
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << parsed.error << "\n";
    return 2;
  }
  if (!rankd::signing_ready()) {
    std::cerr << "rankd: libsodium cannot start\n";
    return 1;
  }
  rankd::settings config = parsed.value;
  // Done before the signal setup below, because a child keeps blocked and ignored signals across
  // exec and the game would start with them.
  if (!config.game.empty() && config.game_version.empty()) {
    config.game_version = ask_game_version(config.game);
    if (config.game_version.empty()) {
      std::cerr << "rankd: --game " << config.game << ": cannot run it to learn its version\n";
      return 2;
    }
  }

  // Signals go to one thread that stops the front; the others never see them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  // Must come before the service, front and pool are made: threads inherit the mask of the thread
  // that starts them, and sigwait needs the signals blocked.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  // A write to a connection the peer has closed then fails with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  rankd::service svc(config);
  rankd::http_front front(svc);
  std::string error;
  // Bound before the pool starts, so an address that cannot be had ends the program with 1 before
  // verification begins.
  if (!front.bind(error)) {
    std::cerr << error << "\n";
    return 1;
  }

  rankd::verify_settings how;
  how.game_binary = config.game;
  how.game_version = config.game_version;
  how.wall_timeout = std::chrono::seconds(config.verify_timeout_s);
  how.cpu_seconds = static_cast<std::uint32_t>(config.verify_timeout_s);
  // Widened before the shift, which turns MiB into bytes: 4096 becomes 4294967296, too large for
  // 32 bits.
  how.memory_bytes = static_cast<std::uint64_t>(config.verify_memory_mb) << 20;
  how.sandbox = config.sandbox;
  how.assets_dir = config.assets;
  how.log = [](const std::string& line) { rankd::log_line(line); };
  {
    // The inner block destroys the pool while svc is still alive and before "stopped" is logged.
    rankd::verify_pool pool(svc, how);
    pool.start(config.workers);

    std::thread watcher([&] {
      int sig = 0;
      sigwait(&stop_signals, &sig);
      rankd::log_line(std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
      // Set before front.stop(), so that when run() returns main can tell a stop by signal from a
      // front that ended by itself.
      svc.stopping = true;
      front.stop();
    });
    rankd::log_line(
        "listening on http://" + config.listen + ":" + std::to_string(config.port) +
        "; store: " + store_words(config) + "; acknowledges after " +
        (config.replicas_to_wait() > 0 ? std::to_string(config.replicas_to_wait()) + " replica(s)"
                                       : std::string("the primary's fsync")) +
        "; " + std::to_string(config.workers) + " verification thread(s), " +
        (config.game.empty() ? std::string("no game to replay with (runs stay unverified)")
                             : "replaying with " + config.game + " " + config.game_version +
                                   " (sandbox: " + rankd::sandbox_in_use(how) + ")"));
    if (config.workers > 0 && config.reclaim_after_s <= config.verify_timeout_s) {
      rankd::log_line(
          "note: --reclaim-after is not above --verify-timeout, so a long replay may be taken over "
          "and run twice (its verdict is still settled once)");
    }
    front.run();
    if (!svc.stopping) {
      // The front ended by itself: wake the watcher so it can be joined.
      svc.stopping = true;
      // SIGTERM is blocked, so this does not kill the process: it stays pending until the
      // watcher's sigwait takes it. The log then says "stopping on SIGTERM" although nobody
      // outside sent it.
      kill(getpid(), SIGTERM);
    }
    watcher.join();
  }
  rankd::log_line("stopped");
  return 0;
}
