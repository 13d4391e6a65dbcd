// An Xvfb server on a display it picks itself (-displayfd), for tests that
// need what a real X11 desktop shows. Stopped on destruction.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace lumigrab {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  // The display name (":N") once the server is ready, or an empty text.
  std::string Start(const std::string& server) {
    int ready[2];
    if (pipe(ready) != 0) return {};
    const std::string fd = std::to_string(ready[1]);
    const char* argv[] = {server.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "800x600x24",
                          "-nolisten", "tcp", "-br", nullptr};
    const int spawned =
        posix_spawn(&pid_, server.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ);
    close(ready[1]);
    std::string number;
    if (spawned == 0) {
      // The server writes its display number once it accepts connections.
      pollfd wait{ready[0], POLLIN, 0};
      char c;
      while (poll(&wait, 1, 30000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    } else {
      pid_ = 0;
    }
    close(ready[0]);
    return number.empty() ? std::string() : ":" + number;
  }

 private:
  pid_t pid_ = 0;
};

}  // namespace lumigrab
