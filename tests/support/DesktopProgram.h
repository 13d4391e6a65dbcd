// The real `lumigrab` program on a DesktopSession, as a person meets it:
// started with the given arguments on the desktop's display, with the
// accessibility bridge on, its own settings and pictures folders, and (when
// asked) the fake libusb preloaded so that it finds the test's calculators;
// read back through its ScreenReader, and driven with xdotool's keys and
// clicks. Ended (killed if need be) on destruction.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DesktopSession.h"
#include "tests/support/ScreenReader.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

// Every wait for the program ends as soon as what it waits for is there;
// the bound only keeps a broken run from hanging.
inline constexpr std::chrono::milliseconds kDesktopLimit{45000};

struct DesktopProgramOptions {
  explicit DesktopProgramOptions(std::vector<std::string> given) : arguments(std::move(given)) {}
  DesktopProgramOptions& FakeUsb(std::string library) {
    fakeUsbLibrary = std::move(library);
    return *this;
  }
  DesktopProgramOptions& Settings(std::string text) {
    settings = std::move(text);
    return *this;
  }

  std::vector<std::string> arguments;
  // The fake libusb to preload (its path), or none.
  std::string fakeUsbLibrary;
  // The settings file's text before the start; none when empty.
  std::string settings;
  std::map<std::string, std::string> environment;
};

class DesktopProgram {
 public:
  DesktopProgram(const DesktopSession& desktop, const std::string& program, DesktopProgramOptions options);
  ~DesktopProgram();
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // Waits until the main window is in the accessibility tree and on the
  // screen; empty then, else what went wrong (with the program's log).
  std::string WaitForWindow();
  const ScreenReader& Reader() const { return reader_; }

  // Presses keys as xdotool names them ("F5", "ctrl+shift+s", "Escape"),
  // with the keyboard focus on the program's window (given it if it has not).
  bool Key(const std::string& keys);
  // Clicks at the middle of box with a mouse button (1 left, 3 right).
  bool Click(const ScreenBox& box, int button = 1);
  // Rests the mouse over box in the program's window, given the focus, as a
  // person does to see a tool tip.
  bool Hover(const ScreenBox& box);
  // Clicks the main window's widget of this role and name.
  bool ClickWidget(const std::string& role, const std::string& name, int button = 1);

  // Waits for the program to end by itself; its exit code, or nothing.
  std::optional<int> WaitForEnd(std::chrono::milliseconds limit = kDesktopLimit);
  bool Running();

  std::filesystem::path SettingsPath() const { return config_.Path() / "Lumigrab.ini"; }
  std::string Settings() const;
  std::filesystem::path PicturesFolder() const { return pictures_.Path(); }
  // What the program wrote on its standard output and error.
  std::string Log() const;
  // The tree and the log, for a failure message.
  std::string Report() const;

 private:
  // The X window of the program that has the keyboard focus, given to its
  // main window when none of its windows has it; empty when it cannot be had.
  std::string FocusedWindow();
  std::string MainXWindow();

  const DesktopSession& desktop_;
  TempFolder config_;
  TempFolder pictures_;
  TempFolder logs_;
  std::unique_ptr<SpawnedProcess> process_;
  ScreenReader reader_;
};

// Runs xdotool on the desktop this process has entered; its output's first
// line, or nothing when it failed.
std::optional<std::string> RunXdotool(const std::vector<std::string>& arguments);

}  // namespace lumigrab
