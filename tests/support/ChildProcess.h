// Runs a tool as a child process for a test, its standard output and error
// going to files, so the test sees exactly what a user would.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace lumigrab {

// Where one of a child's standard output and error goes.
struct ChildStream {
  // A file, created or emptied.
  static ChildStream File(std::string path) { return {Kind::kFile, std::move(path), -1}; }
  // A descriptor of the test's, such as one end of a pipe.
  static ChildStream Descriptor(int fd) { return {Kind::kDescriptor, {}, fd}; }
  // Nothing: the child starts with the descriptor closed.
  static ChildStream Closed() { return {Kind::kClosed, {}, -1}; }

  enum class Kind { kFile, kDescriptor, kClosed };
  Kind kind;
  std::string path;
  int fd;
};

// The child starts with standard input on /dev/null and SIGPIPE at its
// default, whatever the test runner has set, as from a shell.
class ChildProcess {
 public:
  // argv[0] is the program's path.
  ChildProcess(const std::vector<std::string>& argv, const std::string& stdoutPath,
               const std::string& stderrPath);
  ChildProcess(const std::vector<std::string>& argv, const ChildStream& out, const ChildStream& err);
  // Kills a child still running, so a failed test leaves nothing behind.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for the child to end and gives its exit status; -1 when it ended
  // by a signal or had to be killed after `guard` (which only keeps a broken
  // test from hanging).
  int Wait(std::chrono::seconds guard = std::chrono::seconds(300));
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
};

// Runs argv to its end and gives the exit status.
int RunTool(const std::vector<std::string>& argv, const std::string& stdoutPath,
            const std::string& stderrPath);

}  // namespace lumigrab
