/*
 * Runs one child process and hands back its exit status or signal with its capped output.
 * run_sandboxed builds the argument arrays, opens two pipes and forks; the child goes through
 * become, which sets descriptors, limits and namespaces before execve, while the parent drains the
 * pipes until both close or the deadline passes, then reaps the child. best_sandbox picks a kind
 * by sending a trivial program down that same path and keeps the answer for the life of the
 * process.
 */
#include "verify/sandbox.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace rankd {

namespace {

const char* const bwrap = "/usr/bin/bwrap";

// What bubblewrap is told: every namespace unshared (no network), nobody's
// ids, no capabilities, only /usr (the system's libraries), the bound paths
// and the run's own folder visible.
std::vector<std::string> bwrap_argv(const sandbox_job& job) {
  std::vector<std::string> a = {
      bwrap,           "--unshare-all", "--unshare-user", "--uid",     "65534",
      "--gid",         "65534",         "--cap-drop",     "ALL",       "--die-with-parent",
      "--new-session", "--ro-bind",     "/usr",           "/usr",      "--symlink",
      "usr/lib",       "/lib",          "--symlink",      "usr/lib64", "/lib64",
      "--symlink",     "usr/bin",       "/bin",           "--proc",    "/proc",
      "--dev",         "/dev",          "--tmpfs",        "/tmp"};
  // bubblewrap applies its options in order, so these binds must follow the tmpfs: a folder under
  // /tmp would otherwise be hidden by it.
  for (const std::string& p : job.read_only) a.insert(a.end(), {"--ro-bind", p, p});
  // What follows "--" is the program and its arguments, so none of them is taken for an option of
  // bubblewrap.
  a.insert(a.end(), {"--bind", job.folder, job.folder, "--chdir", job.folder, "--"});
  a.insert(a.end(), job.argv.begin(), job.argv.end());
  return a;
}

// The pointers reach into v's own strings, so v must outlive the result unchanged; the closing
// null marks the end for execve.
std::vector<char*> c_strings(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (std::string& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void limit(int what, rlim_t v) {
  const rlimit r{v, v};
  setrlimit(what, &r);
}

// Writes "ID ID 1" (this id mapped to itself) into a /proc map file, without
// allocating: it runs between fork and exec.
bool write_map(const char* path, unsigned id) {
  // Room enough for 32-bit ids: twice ten digits, two spaces, the 1 and the newline make 24.
  char text[40];
  char digits[12];
  int n = 0;
  // Digits come out lowest first, so the passes below copy them backwards: 1000 is held as 0001
  // and written as "1000 1000 1". Testing at the end gives id 0 its one digit.
  do digits[n++] = static_cast<char>('0' + id % 10);
  while ((id /= 10) != 0);
  int at = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int k = n - 1; k >= 0; --k) text[at++] = digits[k];
    text[at++] = ' ';
  }
  text[at++] = '1';
  text[at++] = '\n';
  const int fd = open(path, O_WRONLY);
  // The kernel wants the whole map in a single write, so a short one counts as failure.
  const bool ok = fd >= 0 && write(fd, text, static_cast<std::size_t>(at)) == at;
  if (fd >= 0) close(fd);
  return ok;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void become(const sandbox_job& job, char* const* argv, char* const* env, int out,
                         int err) {
  // A process group numbered by the child's pid, which is what the parent's kill(-pid) aims at on
  // a timeout.
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int null = open("/dev/null", O_RDONLY);
  if (null < 0 || dup2(null, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
  // Has to come after the dup2 calls, since it closes the originals of out and err too.
  close_range(3, ~0u, 0);
  // Limits pass through execve, so under bubblewrap they also bind the program it starts.
  if (job.kind != sandbox_kind::off) {
    const rlim_t cpu = job.cpu_seconds;
    const rlimit soft_then_hard{cpu, cpu + 1};  // SIGXCPU first, then SIGKILL
    setrlimit(RLIMIT_CPU, &soft_then_hard);
    if (job.memory_bytes) limit(RLIMIT_AS, job.memory_bytes);
    limit(RLIMIT_FSIZE, 256ull << 20);
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_NOFILE, 256);
  }
  if (job.kind == sandbox_kind::namespaces) {
    // Its own user namespace (keeping its ids, so it can write its folder),
    // no network but a loopback that is down, its own mounts and IPC.
    const unsigned uid = getuid(), gid = getgid();
    // The ids are read before this call: until the maps are written, getuid would give the
    // overflow id instead.
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS | CLONE_NEWIPC | CLONE_NEWUTS) != 0)
      _exit(125);
    // An unprivileged process may write its gid_map only after setgroups is denied, hence this
    // order.
    const int deny = open("/proc/self/setgroups", O_WRONLY);
    if (deny >= 0) {
      if (write(deny, "deny", 4) != 4) _exit(125);
      close(deny);
    }
    if (!write_map("/proc/self/uid_map", uid) || !write_map("/proc/self/gid_map", gid)) _exit(125);
  }
  // The exit status tells which step failed: 124 the folder, 125 the namespaces, 126 the
  // descriptors, 127 execve. The parent sees it as an ordinary exit code, with `started` already
  // true.
  if (chdir(job.folder.c_str()) != 0) _exit(124);
  execve(argv[0], argv, env);
  _exit(127);
}

// Whether a kind works here: a trivial child under it exits 0.
bool works(sandbox_kind kind) {
  // Where unshare is refused, the child exits 125 and the kind counts as not working.
  sandbox_job probe;
  probe.kind = kind;
  probe.argv = {"/usr/bin/true"};
  probe.folder = "/tmp";
  probe.wall_timeout = std::chrono::seconds(10);
  const sandbox_result r = run_sandboxed(probe);
  return r.started && r.exit_code == 0;
}

}  // namespace

const char* sandbox_name(sandbox_kind k) {
  switch (k) {
    case sandbox_kind::off:
      return "off";
    case sandbox_kind::rlimits:
      return "rlimits";
    case sandbox_kind::namespaces:
      return "namespaces";
    case sandbox_kind::bubblewrap:
      return "bubblewrap";
  }
  return "off";
}

sandbox_kind best_sandbox() {
  // Callers arriving during the first probe wait for its answer. rlimits is the fallback and is
  // not probed itself.
  static std::once_flag once;
  static sandbox_kind found = sandbox_kind::rlimits;
  std::call_once(once, [] {
    if (access(bwrap, X_OK) == 0 && works(sandbox_kind::bubblewrap))
      found = sandbox_kind::bubblewrap;
    else if (works(sandbox_kind::namespaces))
      found = sandbox_kind::namespaces;
  });
  return found;
}

sandbox_result run_sandboxed(const sandbox_job& job) {
  sandbox_result r;
  std::vector<std::string> args = job.kind == sandbox_kind::bubblewrap ? bwrap_argv(job) : job.argv;
  std::vector<std::string> env = job.env;
  // Built before the fork because the child must not allocate: another thread may have held the
  // allocator's lock at that moment.
  std::vector<char*> argv = c_strings(args), envp = c_strings(env);
  int out[2], err[2];
  // Close-on-exec keeps the pipe ends out of programs that other threads start meanwhile; a stray
  // write end would hold back end of file.
  if (pipe2(out, O_CLOEXEC) != 0) {
    r.error = std::string("no pipe: ") + std::strerror(errno);
    return r;
  }
  if (pipe2(err, O_CLOEXEC) != 0) {
    r.error = std::string("no pipe: ") + std::strerror(errno);
    close(out[0]), close(out[1]);
    return r;
  }
  const pid_t pid = fork();
  if (pid == 0) become(job, argv.data(), envp.data(), out[1], err[1]);
  // The parent's own write ends must go, or its reads would never see end of file.
  close(out[1]);
  close(err[1]);
  if (pid < 0) {
    r.error = std::string("cannot fork: ") + std::strerror(errno);
    close(out[0]), close(err[0]);
    return r;
  }
  r.started = true;
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + job.wall_timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open_streams = 2;
  while (open_streams > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) {
      r.timed_out = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      const ssize_t n = read(fds[k].fd, chunk, sizeof chunk);
      if (n > 0) {
        // Bytes past the cap are still read, then dropped, so that the child does not block on a
        // full pipe. With a cap of 65536 and 65000 held, a chunk of 4096 adds 536.
        const std::size_t room = job.max_output - std::min(job.max_output, into[k]->size());
        into[k]->append(chunk, std::min(room, static_cast<std::size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        // poll passes over negative descriptors, so the other stream can be read on alone.
        fds[k].fd = -1;
        --open_streams;
      }
    }
  }
  if (r.timed_out) {
    // The group first, then the pid alone, in case the child had not yet reached setpgid.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace rankd
