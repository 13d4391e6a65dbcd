// A desktop of the test's own for real programs read as a screen reader
// reads them: an Xvfb on a display it picks itself (-displayfd), a private
// D-Bus session bus and, on it, the accessibility bus with its registry, so
// that tests running side by side never share a display or a bus. Stopped,
// with everything it started, on destruction.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

class DesktopSession {
 public:
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  // Starts the display and the buses; Problem() says what did not start.
  DesktopSession();
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Empty once everything runs, else what is missing or did not start.
  const std::string& Problem() const { return problem_; }
  const std::string& Display() const { return display_; }
  const std::string& SessionBus() const { return sessionBus_; }
  const std::string& AccessibilityBus() const { return accessibilityBus_; }

  // The test's own environment with this desktop's display and session bus
  // in it (a program finds the accessibility bus through that), and the
  // given variables over it, for a program to start on it.
  std::vector<std::string> Environment(const std::map<std::string, std::string>& extra = {}) const;
  // Points this process itself at the desktop (DISPLAY and the buses), for
  // the accessibility library and the input tools it runs.
  void Enter() const;
  // What the servers and buses wrote, for a failure message.
  std::string Log() const;

 private:
  bool StartDisplay();
  bool StartServer(int number);
  // Whether a client reaches this session's own server on display_: the
  // display answers with this session's screen size.
  bool DisplayAnswers() const;
  bool StartSessionBus();
  bool StartAccessibilityBus();

  TempFolder folder_;
  std::string problem_;
  std::string display_;
  std::string sessionBus_;
  std::string accessibilityBus_;
  // Stopped in the reverse order of starting.
  std::unique_ptr<SpawnedProcess> server_;
  std::unique_ptr<SpawnedProcess> bus_;
  std::unique_ptr<SpawnedProcess> launcher_;
};

// The path of a program found on PATH or in the usual system folders, or an
// empty text.
std::string FindProgram(const std::string& name);

}  // namespace lumigrab
