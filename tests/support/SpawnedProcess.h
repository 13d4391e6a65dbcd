// A program a test starts with an environment of its own, in a process group
// of its own, so that stopping it also stops whatever it started (a bus
// launcher's own bus, say). Its output goes to a file or a pipe the test reads.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace lumigrab {

class SpawnedProcess {
 public:
  // argv[0] is the program's path; environment holds "NAME=value" texts.
  // Standard output and error go to logPath (created or emptied); with
  // pipeOutput, standard output goes to a pipe instead, read by ReadLine.
  SpawnedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& logPath, bool pipeOutput = false);
  // Stops the whole group: SIGTERM, then SIGKILL for what does not end.
  ~SpawnedProcess();
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // One line of the pipe without its newline, or an empty text when none
  // came within limit or the pipe closed.
  std::string ReadLine(std::chrono::milliseconds limit);
  // Whether the program has ended; once it has, ExitStatus() is its exit
  // code, or -1 when a signal ended it.
  bool Ended();
  // Waits up to limit for the program to end by itself.
  bool WaitForEnd(std::chrono::milliseconds limit);
  int ExitStatus() const { return status_; }
  void Stop();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

}  // namespace lumigrab
