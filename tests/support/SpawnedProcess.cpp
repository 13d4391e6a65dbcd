/*
 * Starts a program with posix_spawn as the leader of a new process group and follows it until it
 * is reaped. The constructor sets up descriptors, signals and group before the launch; a failure
 * leaves pid_ at -1, which Ended and Stop take as nothing to do. Ended is the one place that reaps
 * the child, and WaitForEnd and Stop both go through it.
 */
#include "tests/support/SpawnedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace lumigrab {

namespace {

// The pointers borrow the strings' storage, so texts must outlive the spawn call; the closing null
// marks the array's end.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

SpawnedProcess::SpawnedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                               const std::string& logPath, bool pipeOutput) {
  int pipeEnds[2] = {-1, -1};
  if (pipeOutput && pipe2(pipeEnds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Actions run in the order added: descriptor 2 must already be the log when it is copied onto 1.
  if (pipeOutput)
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  else
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Group 0 makes the child's own pid the group id, which is what lets Stop signal -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> env = Pointers(environment);
  if (posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), env.data()) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (pipeOutput) {
    // While this process held the write end, ReadLine would never see the pipe close.
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
  }
}

SpawnedProcess::~SpawnedProcess() {
  Stop();
  if (output_ >= 0) close(output_);
}

std::string SpawnedProcess::ReadLine(std::chrono::milliseconds limit) {
  std::string line;
  const auto until = std::chrono::steady_clock::now() + limit;
  while (output_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd wait{output_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) != 1) continue;
    char c;
    // Reading single bytes leaves whatever follows the newline in the pipe for the next call.
    if (read(output_, &c, 1) != 1) return {};
    if (c == '\n') return line;
    line += c;
  }
  return {};
}

bool SpawnedProcess::Ended() {
  if (pid_ <= 0 || ended_) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  // A reaped child cannot be waited for again, so the result is kept: exit code 3 gives 3, death
  // by SIGKILL gives -1.
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

bool SpawnedProcess::WaitForEnd(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!Ended()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void SpawnedProcess::Stop() {
  if (pid_ <= 0) return;
  // The group goes too, whether or not its leader is still there.
  kill(-pid_, SIGTERM);
  if (!WaitForEnd(std::chrono::seconds(10))) {
    kill(-pid_, SIGKILL);
    WaitForEnd(std::chrono::seconds(10));
  }
  // WaitForEnd watches only the leader, so group members that outlived it are killed here.
  kill(-pid_, SIGKILL);
  pid_ = -1;
}

}  // namespace lumigrab
