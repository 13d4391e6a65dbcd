// A file name that must not outlive an interrupted process. While a guard
// holds a name, SIGHUP, SIGINT, SIGQUIT and SIGTERM first remove that file
// and then take their usual course; signals the program ignores or handles
// itself are left as they are (such a program finishes its work, and the
// guard's owner tidies up as usual).
#pragma once

#include <string>

namespace lumigrab {

class PendingFileGuard {
 public:
  // One guard at a time in the process: a second one waits for the first.
  // A path of PATH_MAX characters or more is not guarded.
  explicit PendingFileGuard(const std::string& path);
  // Forgets the name (it does not remove the file) and puts the signals back.
  ~PendingFileGuard();
  PendingFileGuard(const PendingFileGuard&) = delete;
  PendingFileGuard& operator=(const PendingFileGuard&) = delete;
};

}  // namespace lumigrab
