/*
 * Prepares a settings folder, a pictures folder and an environment, starts the program in them,
 * and then works on it from two sides. The accessibility reader tells where windows and widgets
 * are, and separate xdotool runs turn those boxes into key presses and mouse moves. Those runs
 * take this process's own environment, so the desktop must have been entered before any input is
 * sent. Waits also watch for the program's end or a time limit, and failure texts carry its log.
 */
#include "tests/support/DesktopProgram.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace lumigrab {

namespace {

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> OwnEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
  return environment;
}

// xdotool's own waits are short; it is ended if it ever hangs.
constexpr std::chrono::seconds kToolLimit{20};

// Both files are written through temporary streams, which close at the end of their statement, so
// their text is complete before the program starts and reads them.
std::unique_ptr<SpawnedProcess> Start(const DesktopSession& desktop, const std::string& program,
                                      DesktopProgramOptions& options, const TempFolder& config,
                                      const TempFolder& pictures, const TempFolder& logs) {
  if (!options.settings.empty()) std::ofstream(config / "Lumigrab.ini") << options.settings;
  // Where Qt looks for the user's pictures folder, beside the variable itself.
  std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.Path().string() << "\"\n";
  std::map<std::string, std::string> set = {
      {"QT_QPA_PLATFORM", "xcb"},
      {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
      {"QT_ACCESSIBILITY", "1"},
      {"XDG_CONFIG_HOME", config.Path().string()},
      {"XDG_PICTURES_DIR", pictures.Path().string()},
  };
  if (!options.fakeUsbLibrary.empty()) {
    const char* before = std::getenv("LD_PRELOAD");
    // The fake comes first in the colon-separated list, so its symbols are found before those of a
    // library already preloaded: with "a.so" set before, the value becomes the fake's path, then
    // ":a.so".
    set["LD_PRELOAD"] = before && *before ? options.fakeUsbLibrary + ":" + before : options.fakeUsbLibrary;
    // The fake's folder, which the test's far ends made.
    if (const char* folder = std::getenv("LUMIGRAB_FAKE_USB")) set["LUMIGRAB_FAKE_USB"] = folder;
  }
  // Applied last, so a test's own entry replaces any default above, LD_PRELOAD included.
  for (const auto& [name, value] : options.environment) set[name] = value;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
  return std::make_unique<SpawnedProcess>(argv, desktop.Environment(set), logs / "program.log");
}

// Reads one value from xdotool's NAME=value lines: "WIDTH=800" with the name WIDTH gives 800, and
// a name that is not there gives -1.
int Number(const std::string& shell, const std::string& name) {
  const size_t at = shell.find(name + "=");
  return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
}

}  // namespace

// Gives the output's lines up to the first empty one, each ending in a newline. A command that
// succeeds silently gives an empty text, which callers must tell apart from nothing: that means
// xdotool is missing, ran too long or failed.
std::optional<std::string> RunXdotool(const std::vector<std::string>& arguments) {
  const std::string tool = FindProgram("xdotool");
  if (tool.empty()) return std::nullopt;
  std::vector<std::string> argv = {tool};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  TempFolder folder;
  SpawnedProcess run(argv, OwnEnvironment(), folder / "xdotool.log", true);
  std::string output;
  for (std::string line; !(line = run.ReadLine(kToolLimit)).empty();) output += line + "\n";
  if (!run.WaitForEnd(kToolLimit) || run.ExitStatus() != 0) return std::nullopt;
  return output;
}

// Members are initialised in the order the class declares them, so the three folders exist before
// Start uses them, and the process before its id goes to the reader. Moving a declaration would
// break this.
DesktopProgram::DesktopProgram(const DesktopSession& desktop, const std::string& program,
                               DesktopProgramOptions options)
    : desktop_(desktop),
      process_(Start(desktop, program, options, config_, pictures_, logs_)),
      reader_(process_->Pid()) {}

DesktopProgram::~DesktopProgram() { process_->Stop(); }

std::string DesktopProgram::WaitForWindow() {
  if (!process_->Started()) return "the program did not start";
  const bool shown = PollUntil(
      [&] {
        // The poll also stops for a program that has ended, so a true result alone does not prove
        // a window; that is why the end is checked first below.
        if (process_->Ended()) return true;
        const Accessible window = reader_.MainWindow();
        const auto box = window.Box();
        return window && box && box->width > 0 && window.Showing();
      },
      kDesktopLimit);
  if (process_->Ended())
    return "the program ended with exit status " + std::to_string(process_->ExitStatus()) + "; its log:\n" + Log();
  if (!shown) return "no window of the program appeared in the accessibility tree\n" + Report();
  return {};
}

// Finds the X window whose place and size equal the main window's box in the accessibility tree.
// Without an exact match the largest visible window is taken: 800 x 600 (480000) beats a 200 x 100
// dialog (20000), and of equal areas the first listed stays.
std::string DesktopProgram::MainXWindow() {
  const auto main = reader_.MainWindow().Box();
  const auto list = RunXdotool({"search", "--onlyvisible", "--pid", std::to_string(process_->Pid())});
  if (!list) return {};
  std::string best;
  long bestArea = -1;
  std::stringstream lines(*list);
  for (std::string id; std::getline(lines, id);) {
    const auto shell = RunXdotool({"getwindowgeometry", "--shell", id});
    if (!shell) continue;
    const ScreenBox box{Number(*shell, "X"), Number(*shell, "Y"), Number(*shell, "WIDTH"), Number(*shell, "HEIGHT")};
    if (main && box == *main) return id;
    const long area = static_cast<long>(box.width) * box.height;
    if (area > bestArea) {
      bestArea = area;
      best = id;
    }
  }
  return best;
}

// A window of the program that already has the focus keeps it, whichever it is, so keys can reach
// an open dialog. The main window is focused only when the focus is elsewhere.
std::string DesktopProgram::FocusedWindow() {
  if (const auto focused = RunXdotool({"getwindowfocus", "-f"})) {
    const std::string id = focused->substr(0, focused->find('\n'));
    const auto pid = RunXdotool({"getwindowpid", id});
    if (pid && std::atoi(pid->c_str()) == process_->Pid()) return id;
  }
  const std::string main = MainXWindow();
  if (main.empty() || !RunXdotool({"windowfocus", main})) return {};
  // Focused once the window knows it is the active one.
  return PollUntil([&] { return reader_.MainWindow().Active(); }, kDesktopLimit) ? main : std::string();
}

bool DesktopProgram::Key(const std::string& keys) {
  if (FocusedWindow().empty()) return false;
  std::vector<std::string> arguments = {"key", "--clearmodifiers"};
  std::stringstream list(keys);
  // Split at white space, so "Tab Tab Return" becomes three key presses in a single xdotool run.
  for (std::string key; list >> key;) arguments.push_back(key);
  return RunXdotool(arguments).has_value();
}

bool DesktopProgram::Click(const ScreenBox& box, int button) {
  return RunXdotool({"mousemove", "--sync", std::to_string(box.CentreX()), std::to_string(box.CentreY()), "click",
                     std::to_string(button)})
      .has_value();
}

bool DesktopProgram::Hover(const ScreenBox& box) {
  // Qt shows tool tips in the active window only. The mouse is moved off and
  // back on, so that the widget sees it come in.
  if (FocusedWindow().empty()) return false;
  return RunXdotool({"mousemove", "--sync", "0", "0"}).has_value() &&
         RunXdotool({"mousemove", "--sync", std::to_string(box.CentreX()), std::to_string(box.CentreY())})
             .has_value();
}

bool DesktopProgram::ClickWidget(const std::string& role, const std::string& name, int button) {
  const auto box = reader_.Widget(role, name).Box();
  // A widget without a box gives false and no click is sent.
  return box && Click(*box, button);
}

std::optional<int> DesktopProgram::WaitForEnd(std::chrono::milliseconds limit) {
  // Nothing means the program was still running at the limit; it is not stopped here, so a test
  // can go on using it.
  if (!process_->WaitForEnd(limit)) return std::nullopt;
  return process_->ExitStatus();
}

bool DesktopProgram::Running() { return !process_->Ended(); }

std::string DesktopProgram::Settings() const { return ReadWhole(SettingsPath()); }

std::string DesktopProgram::Log() const { return ReadWhole(logs_.Path() / "program.log"); }

std::string DesktopProgram::Report() const {
  return "the program's windows as read:\n" + reader_.Dump() + "its log:\n" + Log();
}

}  // namespace lumigrab
