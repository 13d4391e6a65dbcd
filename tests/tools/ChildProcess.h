// Runs a tool as a child process for a test, its standard output and error
// going to files, so the test sees exactly what a user would.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

class ChildProcess {
 public:
  // argv[0] is the program's path.
  ChildProcess(const std::vector<std::string>& argv, const std::string& stdoutPath,
               const std::string& stderrPath);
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
