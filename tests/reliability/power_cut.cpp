// Power cut: a console game writes changing values every frame and is killed
// with SIGKILL at a random moment. Afterwards the store must open without
// complaint and hold one whole frame: the last one the game answered for, or
// a later one it committed before it could answer, never a mix of two.
//
//   power_cut ALIFTAXI [TRIALS]   (TRIALS defaults to 40, or 400 with ALIFTAXI_LONG=1)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

constexpr int keys_per_frame = 8;
constexpr int commands_per_frame =
    keys_per_frame + 3;                               // the int keys, a float, maybe a clear, frame
constexpr std::int32_t frames_per_trial = 1'000'000;  // values are trial * this + frame

std::string frame_commands(int trial, int frame) {
  std::int32_t v = trial * frames_per_trial + frame;
  // Every seventh frame starts from an empty store, so deletions are in flight too.
  std::string out = frame % 7 == 3 ? "store clear\n" : "store keys\n";
  for (int k = 0; k < keys_per_frame; ++k)
    out += "store set c" + std::to_string(k) + " int " + std::to_string(v) + "\n";
  out +=
      "store set x float " + std::to_string(frame) + ".5\n";  // exact: frames stay far below 2^23
  out += "frame\n";
  return out;
}

struct child {
  pid_t pid = -1;
  int to = -1;    // its standard input
  int from = -1;  // its standard output
};

child spawn(const std::string& game, const fs::path& data, const fs::path& errors) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
  child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err >= 0) dup2(err, 2);
    for (int fd : {in[0], in[1], out[0], out[1], err}) close(fd);
    std::string dir = data.string();
    execl(game.c_str(), game.c_str(), "--console", "--data-dir", dir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  c.to = in[1];
  c.from = out[0];
  fcntl(c.to, F_SETFL, O_NONBLOCK);
  return c;
}

struct trial_result {
  int acked = -1;          // the last frame answered `ok`
  int sent = -1;           // the last frame written in full
  std::string bad_answer;  // an answer that is not `ok` or the key list
  double first_answer_ms = -1;
};

// Feeds frames and reads answers until `kill_after` has passed (then SIGKILL),
// or, when it is empty, until `frames` frames are answered and input ends.
trial_result drive(child& c, int trial, std::optional<ms> kill_after, int frames) {
  trial_result r;
  const auto start = clock_type::now();
  std::string pending, answers;
  int next_frame = 0;
  long answered = 0;
  bool killed = false;
  bool input_open = true;
  while (true) {
    if (!killed && kill_after && clock_type::now() - start >= *kill_after) {
      kill(c.pid, SIGKILL);
      killed = true;
    }
    if (input_open && pending.empty()) {
      if (!kill_after && next_frame >= frames) {
        close(c.to);  // end of input: the game commits and quits
        input_open = false;
      } else {
        pending = frame_commands(trial, next_frame);
      }
    }
    pollfd fds[2] = {{c.from, POLLIN, 0}, {input_open ? c.to : -1, POLLOUT, 0}};
    int timeout = 5;
    if (poll(fds, 2, timeout) < 0) continue;
    if (fds[1].revents & (POLLERR | POLLHUP)) {
      close(c.to);
      input_open = false;
    } else if (fds[1].revents & POLLOUT) {
      ssize_t n = write(c.to, pending.data(), pending.size());
      if (n > 0) {
        pending.erase(0, static_cast<std::size_t>(n));
        if (pending.empty()) r.sent = next_frame++;
      } else if (n < 0 && errno != EAGAIN) {
        close(c.to);
        input_open = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buf[4096];
      ssize_t n = read(c.from, buf, sizeof buf);
      if (n <= 0) break;  // the game is gone
      if (r.first_answer_ms < 0) {
        r.first_answer_ms =
            std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
      }
      answers.append(buf, static_cast<std::size_t>(n));
      std::size_t eol;
      while ((eol = answers.find('\n')) != std::string::npos) {
        std::string line = answers.substr(0, eol);
        answers.erase(0, eol + 1);
        bool keys_answer = answered % commands_per_frame == 0;
        bool frame_answer = answered % commands_per_frame == commands_per_frame - 1;
        if (!(line == "ok" || (keys_answer && !line.empty() && line[0] == '[')) &&
            r.bad_answer.empty()) {
          r.bad_answer = line;
        }
        if (frame_answer && line == "ok") r.acked = static_cast<int>(answered / commands_per_frame);
        ++answered;
      }
    }
    if (clock_type::now() - start > std::chrono::seconds(30)) {  // a hung game
      kill(c.pid, SIGKILL);
      killed = true;
    }
  }
  if (input_open) close(c.to);
  close(c.from);
  int status = 0;
  waitpid(c.pid, &status, 0);
  return r;
}

// The store's whole frame: every key holds one value v, or the store is empty.
struct found_frame {
  std::optional<std::int32_t> value;
  std::string problem;
};

found_frame read_store(const fs::path& data) {
  found_frame f;
  std::vector<std::string> lines;
  auto s = engine::open_store(data.string(), [&](const std::string& l) { lines.push_back(l); });
  if (!lines.empty()) {
    f.problem = "the store logged: " + lines[0];
    return f;
  }
  auto keys = s->keys();
  if (keys.empty()) return f;
  std::vector<std::string> expected;
  for (int k = 0; k < keys_per_frame; ++k) expected.push_back("c" + std::to_string(k));
  expected.push_back("x");
  if (keys != expected) {
    f.problem = "keys of a half-written frame: " + std::to_string(keys.size()) + " keys";
    return f;
  }
  std::int32_t v = s->get_int("c0", -1);
  for (int k = 1; k < keys_per_frame; ++k) {
    if (s->get_int("c" + std::to_string(k), -1) != v) f.problem = "values of two frames mixed";
  }
  if (s->get_float("x", -1.0f) != static_cast<float>(v % frames_per_trial) + 0.5f) {
    f.problem = "the float of another frame";
  }
  f.value = v;
  return f;
}

void show_errors(const fs::path& errors) {
  std::ifstream in(errors);
  std::string line;
  std::vector<std::string> tail;
  while (std::getline(in, line)) {
    tail.push_back(line);
    if (tail.size() > 10) tail.erase(tail.begin());
  }
  for (const auto& l : tail) std::fprintf(stderr, "  game: %s\n", l.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: power_cut ALIFTAXI [TRIALS]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  const std::string game = argv[1];
  const char* long_run = std::getenv("ALIFTAXI_LONG");
  int trials = long_run && std::string(long_run) == "1" ? 400 : 40;
  if (argc > 2) trials = std::atoi(argv[2]);

  std::string pattern = (fs::temp_directory_path() / "aliftaxi-power-cut-XXXXXX").string();
  const fs::path work = mkdtemp(pattern.data());
  const fs::path data = work / "data";
  const fs::path errors = work / "game-stderr.txt";

  // A clean run first: it shows the console answers as expected, and how
  // long the game takes to start, so the kills can land around it.
  child c = spawn(game, data, errors);
  trial_result warm = drive(c, 0, std::nullopt, 30);
  found_frame now = read_store(data);
  if (!warm.bad_answer.empty() || warm.acked != 29 || !now.problem.empty() || now.value != 29) {
    std::fprintf(stderr,
                 "power_cut: the clean run failed (answer \"%s\", %d frames answered, store: %s)\n",
                 warm.bad_answer.c_str(), warm.acked + 1, now.problem.c_str());
    show_errors(errors);
    return 1;
  }
  const double startup_ms = warm.first_answer_ms;
  std::mt19937 random(static_cast<std::uint32_t>(std::random_device{}()));
  std::uniform_real_distribution<double> when(0.0, startup_ms + 60.0);

  std::int32_t previous = *now.value;
  int kills_with_frames = 0;
  for (int trial = 1; trial <= trials; ++trial) {
    ms kill_after(static_cast<long>(when(random)));
    c = spawn(game, data, errors);
    trial_result r = drive(c, trial, kill_after, 0);
    found_frame f = read_store(data);
    std::string problem = f.problem;
    if (!r.bad_answer.empty()) problem = "the game answered \"" + r.bad_answer + "\"";
    if (problem.empty()) {
      std::int32_t lowest = r.acked >= 0 ? trial * frames_per_trial + r.acked : previous;
      std::int32_t highest = r.sent >= 0 ? trial * frames_per_trial + r.sent : previous;
      bool in_range = f.value && (*f.value == previous ||
                                  (*f.value >= trial * frames_per_trial && *f.value <= highest));
      if (!in_range || *f.value < lowest) {
        problem =
            "the store holds " + (f.value ? std::to_string(*f.value) : std::string("nothing")) +
            ", expected a frame from " + std::to_string(lowest) + " to " + std::to_string(highest);
      }
    }
    if (!problem.empty()) {
      std::fprintf(
          stderr,
          "power_cut: trial %d (killed after %ld ms, %d frames answered): %s; files kept in %s\n",
          trial, static_cast<long>(kill_after.count()), r.acked + 1, problem.c_str(), work.c_str());
      show_errors(errors);
      return 1;
    }
    if (r.acked >= 0) ++kills_with_frames;
    previous = *f.value;
  }
  std::printf(
      "power_cut: %d kills, %d of them after frames were committed; the store was whole every "
      "time\n",
      trials, kills_with_frames);
  std::error_code ec;
  fs::remove_all(work, ec);
  return 0;
}
