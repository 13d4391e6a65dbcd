// What the tests of the real program on a desktop of its own share: the one
// desktop of the test program (DesktopMain.cpp), and the program started on
// it with its window shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/DesktopProgram.h"
#include "tests/support/DesktopSession.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

// The desktop the test program runs its programs on; null while listing the
// tests, where a program it needs is missing, or where it could not start
// (DesktopProblem() says why; DesktopFailed() in the last case).
const DesktopSession* Desktop();
const std::string& DesktopProblem();
bool DesktopFailed();

// The texts read, one a line, for a failure message.
inline std::string Lines(const std::vector<std::string>& texts) {
  std::string lines;
  for (const std::string& text : texts) lines += "  \"" + text + "\"\n";
  return lines.empty() ? "  (nothing)\n" : lines;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DesktopFailed()) FAIL() << DesktopProblem();
    if (!Desktop()) GTEST_SKIP() << DesktopProblem();
  }

  // The program started with options; its window is shown once this returns
  // without a failure.
  DesktopProgram& Start(DesktopProgramOptions options) {
    // Under a heavy load the display now and then refuses a new client at
    // once; the program is then started again, as it never got as far as
    // running.
    std::string problem;
    for (int start = 0; start < 3; ++start) {
      program_ = std::make_unique<DesktopProgram>(*Desktop(), LUMIGRAB_EXE, options);
      problem = program_->WaitForWindow();
      if (problem.find("could not connect to display") == std::string::npos) break;
    }
    EXPECT_EQ(problem, "") << "the window did not appear";
    return *program_;
  }

  // The program on a virtual cable of its own that no calculator is on: the
  // window as the demo shows it, LPT1 and LPT2, but idle. The demo plays its
  // transfers on the window's own thread, which then answers no reading, so
  // a test of what the window shows at rest reads it far sooner here.
  DesktopProgramOptions OnQuietCable() { return DesktopProgramOptions({"--virtual-cable", cable_ / "cable"}); }

  // Polls until reading() gives expected; the failure says what was read last.
  template <class Reading>
  ::testing::AssertionResult Reads(const std::string& what, const std::string& expected, Reading reading) {
    std::string last;
    if (PollUntil([&] { return (last = reading()) == expected; }, kDesktopLimit))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": expected \"" << expected << "\", read \"" << last << "\"\n"
                                         << program_->Report();
  }

  TempFolder cable_;
  std::unique_ptr<DesktopProgram> program_;
};

}  // namespace lumigrab
