// The test programs' entry: one desktop (a display and its buses) for the
// whole run, entered by this process so that it reads the programs it
// starts there, and stopped after the last test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/window/DesktopTest.h"

namespace lumigrab {

namespace {

std::unique_ptr<DesktopSession>& Session() {
  static std::unique_ptr<DesktopSession> session;
  return session;
}

std::string& Problem() {
  static std::string problem;
  return problem;
}

// What a desktop needs, installed by the Makefile's test packages.
std::string MissingProgram() {
  for (const char* program : {"Xvfb", "dbus-daemon", "at-spi-bus-launcher", "xdotool"})
    if (FindProgram(program).empty()) return std::string(program) + " is not installed (make deps)";
  return {};
}

}  // namespace

const DesktopSession* Desktop() { return Session() && Session()->Problem().empty() ? Session().get() : nullptr; }

const std::string& DesktopProblem() { return Problem(); }

bool DesktopFailed() { return Session() && !Session()->Problem().empty(); }

}  // namespace lumigrab

using namespace lumigrab;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    Problem() = "only listing the tests";
  } else if (Problem() = MissingProgram(); Problem().empty()) {
    Session() = std::make_unique<DesktopSession>();
    Problem() = Session()->Problem();
    if (Problem().empty()) Session()->Enter();
  }
  const int result = RUN_ALL_TESTS();
  Session().reset();
  return result;
}
