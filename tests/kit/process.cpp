/*
 * Forks a child that ties its streams to the three files and becomes the program, while the parent
 * waits and turns the wait status into a child_result. The child can report trouble only through
 * its exit status, which the parent puts into words: 126 for the files or the folder, 127 for a
 * failed execv.
 */
#include "kit/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

child_result run_child(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& in, const std::string& out, const std::string& err) {
  child_result r;
  if (argv.empty()) {
    r.error = "no program given";
    return r;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // execv finds the end of the list by this null.
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    r.error = std::string("fork failed: ") + std::strerror(errno);
    return r;
  }
  if (pid == 0) {
    const int fi = open(in.c_str(), O_RDONLY);
    const int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fi < 0 || fo < 0 || fe < 0) _exit(126);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    execv(args[0], args.data());
    // execv returns only on failure. _exit, unlike exit, leaves stdio buffers copied from the
    // parent unflushed, so pending output isn't written twice.
    _exit(127);
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
    // A signal that interrupts the wait is no failure: wait again.
    if (errno != EINTR) {
      r.error = std::string("waitpid failed: ") + std::strerror(errno);
      return r;
    }
  }
  r.started = true;
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
  if (r.status == 127) r.error = "could not run " + argv[0];
  if (r.status == 126) r.error = "could not set up the streams or folder for " + argv[0];
  return r;
}

}  // namespace engine
