/*
 * Starts a program with posix_spawn, its three standard streams redirected, and keeps its process
 * id until the child has been waited for. A positive pid_ means a child not yet reaped; Wait sets
 * it to -1, after which Signal and the destructor do nothing, so neither can hit a process that
 * later gets the same number.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace lumigrab {

namespace {

void AddStream(posix_spawn_file_actions_t& actions, int target, const ChildStream& stream) {
  switch (stream.kind) {
    case ChildStream::Kind::kFile:
      posix_spawn_file_actions_addopen(&actions, target, stream.path.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
      break;
    case ChildStream::Kind::kDescriptor:
      posix_spawn_file_actions_adddup2(&actions, stream.fd, target);
      break;
    case ChildStream::Kind::kClosed:
      posix_spawn_file_actions_addclose(&actions, target);
      break;
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& stdoutPath,
                           const std::string& stderrPath)
    : ChildProcess(argv, ChildStream::File(stdoutPath), ChildStream::File(stderrPath)) {}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ChildStream& out,
                           const ChildStream& err) {
  // These pointers borrow argv's strings, which outlive the spawn call; posix_spawn needs the null
  // at the end to find where the list stops.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  AddStream(actions, 1, out);
  AddStream(actions, 2, err);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A signal ignored in the parent stays ignored across exec, so SIGPIPE is named for a reset. The
  // set counts only because the SETSIGDEF flag is given too.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // args[0] is used as a path, with no search through PATH, and the error comes back as the
  // result, not in errno.
  const int error = posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int ChildProcess::Wait(std::chrono::seconds guard) {
  if (pid_ <= 0) return -1;
  const auto until = std::chrono::steady_clock::now() + guard;
  int status = 0;
  // WNOHANG gives 0 while the child still runs, so the guard is looked at only after a poll that
  // found it alive.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
  // A child that calls exit(3) gives 3; one ended by SIGTERM has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int RunTool(const std::vector<std::string>& argv, const std::string& stdoutPath,
            const std::string& stderrPath) {
  return ChildProcess(argv, stdoutPath, stderrPath).Wait();
}

}  // namespace lumigrab
