// Runs one console scenario against the game binary and checks its answers.
//
//   scenario_runner GAME SCENARIO.scn WORKDIR
//
// A scenario is a list of console lines. `command => expected` checks the
// answer exactly; `=> ~GLOB` matches it against a glob (`*`, `?`). A command
// without `=>` passes unless it answers an error. A first line `#! OPTIONS`
// adds command-line options. The game runs in WORKDIR with a fresh data
// folder, WORKDIR/data; the game must end with status 0.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/process.h"
#include "platform/console/words.h"

namespace fs = std::filesystem;

namespace {

struct step {
  int line = 0;
  std::string command;
  bool checked = false;
  std::string expected;
};

bool arrow_here(const std::string& s, std::size_t i) {
  return s.compare(i, 3, " =>") == 0 && (i + 3 == s.size() || s[i + 3] == ' ');
}

// Finds " => " outside double quotes; on a line whose quotes do not balance
// (a scenario about malformed quoting), the first " => " at all.
std::size_t arrow_at(const std::string& s) {
  bool quoted = false;
  std::size_t first_any = std::string::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && quoted) {
      ++i;
      continue;
    }
    if (s[i] == '"') quoted = !quoted;
    if (arrow_here(s, i)) {
      if (!quoted) return i;
      if (first_any == std::string::npos) first_any = i;
    }
  }
  return quoted ? first_any : std::string::npos;
}

bool is_quit(const std::string& command) {
  std::vector<std::string> words;
  std::string err;
  return engine::split_words(command, words, err) && words.size() == 1 && words[0] == "quit";
}

bool answers(const std::string& command) {
  const auto first = command.find_first_not_of(" \t");
  if (first == std::string::npos || command[first] == '#') return false;
  return !is_quit(command);
}

bool matches(const step& s, const std::string& answer) {
  if (!s.checked) return answer.rfind("error:", 0) != 0;
  if (s.expected.size() > 1 && s.expected[0] == '~')
    return engine::glob_match(std::string_view(s.expected).substr(1), answer);
  return answer == s.expected;
}

std::string tail(const fs::path& p, std::size_t lines) {
  std::ifstream f(p);
  std::vector<std::string> all;
  for (std::string l; std::getline(f, l);) all.push_back(l);
  std::string out;
  for (std::size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
    out += "    " + all[i] + "\n";
  return out;
}

}  // namespace

// Empties WORKDIR for a fresh run. Only a folder this runner made (it holds
// the marker file) is ever removed, so a wrong argument cannot delete
// anything else.
bool fresh_folder(const fs::path& work, std::string& why) {
  std::error_code ec;
  const fs::path marker = work / ".scenario-run";
  if (fs::exists(work, ec)) {
    if (!fs::is_directory(work, ec) || !fs::exists(marker, ec)) {
      why = work.string() + " exists and was not made by scenario_runner; not touching it";
      return false;
    }
    fs::remove_all(work, ec);
  }
  fs::create_directories(work, ec);
  if (ec) {
    why = "cannot make " + work.string() + ": " + ec.message();
    return false;
  }
  std::ofstream(marker) << "made by scenario_runner\n";
  return true;
}

// scenario_runner --expect STATUS TEXT INPUT WORKDIR GAME ARGS...: runs the
// game once with INPUT on standard input ("|" between lines, "-" for none:
// CMake drops empty arguments) and checks its
// exit status and that TEXT appears in what it wrote (output or error).
int expect_run(int argc, char** argv) {
  if (argc < 7) {
    std::cerr << "usage: scenario_runner --expect STATUS TEXT INPUT WORKDIR GAME [ARGS...]\n";
    return 2;
  }
  const int status = std::atoi(argv[2]);
  const std::string text = argv[3];
  std::string input = argv[4] == std::string("-") ? "" : argv[4];
  for (char& c : input)
    if (c == '|') c = '\n';
  const fs::path work = fs::absolute(argv[5]);
  std::string why;
  if (!fresh_folder(work, why)) {
    std::cerr << why << "\n";
    return 2;
  }
  std::ofstream(work / "input.txt") << input;
  std::vector<std::string> args(argv + 6, argv + argc);
  const auto r = engine::run_child(args, work.string(), (work / "input.txt").string(),
                                   (work / "output.txt").string(), (work / "stderr.txt").string());
  // Read one at a time: streaming an empty file would fail the stream.
  std::stringstream all;
  for (const char* f : {"output.txt", "stderr.txt"}) {
    std::ifstream in(work / f);
    for (std::string l; std::getline(in, l);) all << l << '\n';
  }
  bool ok = r.started && r.signal == 0 && r.status == status;
  if (!ok)
    std::cerr << "expected status " << status << ", got "
              << (r.signal ? "signal " + std::to_string(r.signal) : std::to_string(r.status))
              << "\n";
  if (all.str().find(text) == std::string::npos) {
    std::cerr << "expected the output to contain: " << text << "\n";
    ok = false;
  }
  if (!ok) std::cerr << "output:\n" << all.str();
  return ok ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--expect") return expect_run(argc, argv);
  if (argc != 4) {
    std::cerr << "usage: scenario_runner GAME SCENARIO.scn WORKDIR\n";
    return 2;
  }
  const std::string game = argv[1];
  const fs::path scenario = argv[2];
  const fs::path work = fs::absolute(argv[3]);
  const std::string name = scenario.filename().string();

  std::ifstream file(scenario);
  if (!file) {
    std::cerr << name << ": cannot read the scenario\n";
    return 2;
  }
  std::vector<std::string> options;
  std::vector<step> steps;
  std::string input;
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1 && line.rfind("#!", 0) == 0) {
      std::vector<std::string> words;
      std::string err;
      if (!engine::split_words(line.substr(2), words, err)) {
        std::cerr << name << ":1: options: " << err << "\n";
        return 2;
      }
      options = words;
      continue;
    }
    step s;
    s.line = number;
    s.command = line;
    if (answers(line)) {
      const auto at = arrow_at(line);
      if (at != std::string::npos) {
        s.command = line.substr(0, at);
        s.checked = true;
        s.expected = at + 4 <= line.size() ? line.substr(at + 4) : "";
      }
      steps.push_back(s);
    }
    input += s.command + "\n";
    if (is_quit(line)) break;  // nothing after quit is read
  }

  std::string why;
  std::error_code ec;
  if (!fresh_folder(work, why) || !fs::create_directories(work / "data", ec)) {
    std::cerr << name << ": " << (why.empty() ? "cannot make the data folder" : why) << "\n";
    return 2;
  }
  const fs::path in = work / "input.txt", out = work / "output.txt", err = work / "stderr.txt";
  std::ofstream(in) << input;

  std::vector<std::string> args{game, "--console", "--data-dir", (work / "data").string()};
  args.insert(args.end(), options.begin(), options.end());
  // The game runs in the work folder, so files a scenario writes stay there.
  const engine::child_result r =
      engine::run_child(args, work.string(), in.string(), out.string(), err.string());
  if (!r.started) {
    std::cerr << name << ": " << r.error << "\n";
    return 1;
  }

  std::ifstream answers_file(out);
  std::vector<std::string> got;
  for (std::string l; std::getline(answers_file, l);) got.push_back(l);

  int failures = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const step& s = steps[i];
    if (i >= got.size()) {
      std::cerr << name << ":" << s.line << ": " << s.command << "\n  no answer (the game ended";
      if (r.signal)
        std::cerr << " by signal " << r.signal;
      else
        std::cerr << " with status " << r.status;
      std::cerr << ")\n  last log lines:\n" << tail(err, 10);
      return 1;
    }
    if (!matches(s, got[i])) {
      std::cerr << name << ":" << s.line << ": " << s.command
                << "\n  expected: " << (s.checked ? s.expected : "(not an error)")
                << "\n  answered: " << got[i] << "\n";
      ++failures;
    }
  }
  if (got.size() > steps.size()) {
    std::cerr << name << ": " << got.size() - steps.size()
              << " answers more than commands; first: " << got[steps.size()] << "\n";
    ++failures;
  }
  if (r.signal || r.status != 0) {
    std::cerr << name << ": the game ended with "
              << (r.signal ? "signal " + std::to_string(r.signal)
                           : "status " + std::to_string(r.status))
              << "\n  last log lines:\n"
              << tail(err, 10);
    ++failures;
  }
  if (failures) return 1;
  std::cout << name << ": " << steps.size() << " commands answered as expected\n";
  return 0;
}
