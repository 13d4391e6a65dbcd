/*
 * Forks a child, lowers the limit there, then runs a function or executes a tool, while the parent
 * waits and turns the wait status into one number. Both runners share the wait and the status 126,
 * so a body or tool that itself ends with 126 looks the same as one that never started.
 */
#include "tests/support/LimitedChild.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace lumigrab {

namespace {

constexpr int kNotStarted = 126;

bool Lower(const ResourceLimit& limit) {
  const rlimit value{limit.value, limit.value};
  return ::setrlimit(limit.resource, &value) == 0;
}

int WaitFor(pid_t pid) {
  int status = 0;
  // A signal caught by the parent can interrupt the wait, so it is taken up again.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return kNotStarted;
  return EndOf(status);
}

// Puts a new file at target; false when it cannot.
bool OpenAs(int target, const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return false;
  // When target was closed, open may return that very number; closing it below would lose the
  // file.
  if (fd == target) return true;
  const bool moved = ::dup2(fd, target) == target;
  ::close(fd);
  return moved;
}

}  // namespace

int EndOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  // SIGKILL, 9, gives 137.
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return kNotStarted;
}

int RunUnderLimit(const ResourceLimit& limit, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid < 0) return kNotStarted;
  // _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
  // run or be flushed twice.
  if (pid == 0) ::_exit(Lower(limit) ? body() : kNotStarted);
  return WaitFor(pid);
}

int RunToolUnderLimit(const std::vector<std::string>& argv, const ResourceLimit& limit,
                      const std::string& stdoutPath, const std::string& stderrPath) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return kNotStarted;
  if (pid == 0) {
    const bool ready = OpenAs(0, "/dev/null", O_RDONLY) &&
                       OpenAs(1, stdoutPath, O_WRONLY | O_CREAT | O_TRUNC) &&
                       OpenAs(2, stderrPath, O_WRONLY | O_CREAT | O_TRUNC);
    // Only 0, 1 and 2 go with it: the test's own descriptors would count.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // Lowered last, so that the redirections above are opened before the limit applies; execv
    // returns only when it fails.
    if (ready && Lower(limit)) ::execv(args[0], args.data());
    ::_exit(kNotStarted);
  }
  return WaitFor(pid);
}

}  // namespace lumigrab
