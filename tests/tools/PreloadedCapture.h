// lumigrab-capture run on a pseudo-terminal that a preloaded fixture passes
// off as a serial port, and the waits on its log: what the serial cables'
// end-to-end tests share. Every wait is bounded, and none is timed.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

// Sets an environment variable for the programs started meanwhile.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) {
      had_ = true;
      old_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// A pseudo-terminal whose other end (Node()) stands for the serial port.
// Closing it takes the node away and hangs the other end up, so that every
// request on it fails with EIO: a USB serial adapter pulled out.
class PseudoTerminal {
 public:
  PseudoTerminal() { Open(); }
  ~PseudoTerminal() { Close(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Empty when no terminal could be had.
  const std::string& Node() const { return node_; }
  // What the cable's far end writes to.
  int Master() const { return master_; }
  void Close() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    node_.clear();
  }
  // A fresh terminal in place of this one: the adapter plugged in again.
  void Open() {
    Close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) node_ = ptsname(master_);
  }

 private:
  int master_ = -1;
  std::string node_;
};

// Starts lumigrab-capture with arguments, the fixture preloaded and the
// variables set; its output goes to out and err.
inline std::unique_ptr<ChildProcess> StartPreloadedCapture(
    const std::string& fixture, const std::vector<std::pair<const char*, std::string>>& variables,
    std::vector<std::string> arguments, const std::string& out, const std::string& err) {
  std::vector<std::unique_ptr<ScopedVariable>> set;
  set.push_back(std::make_unique<ScopedVariable>("LD_PRELOAD", fixture));
  // A sanitized build wants its runtime loaded first; the fixture goes before it.
  const char* asan = getenv("ASAN_OPTIONS");
  set.push_back(std::make_unique<ScopedVariable>(
      "ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"));
  for (const auto& [name, value] : variables) set.push_back(std::make_unique<ScopedVariable>(name, value));
  arguments.insert(arguments.begin(), CAPTURE_TOOL);
  return std::make_unique<ChildProcess>(arguments, out, err);
}

inline int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Waits until the file holds text `times` times, for at most about five
// minutes (a bound for a broken run, not a measure); true when it does.
inline bool WaitForText(const std::string& path, const std::string& text, int times) {
  using namespace std::chrono_literals;
  for (int i = 0; i < 30000; ++i) {
    if (CountOf(ReadText(path), text) >= times) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

}  // namespace lumigrab
