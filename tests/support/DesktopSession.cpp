#include "tests/support/DesktopSession.h"

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace lumigrab {

namespace {

// Every start waits for its server to say it is ready; the bound only keeps
// a broken machine from hanging the test.
constexpr std::chrono::seconds kStartLimit{60};

// The accessibility bus's address as its launcher gives it on the session
// bus, or an empty text while it has none yet.
std::string AskAccessibilityBus(const std::string& sessionBus) {
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* connection = dbus_connection_open_private(sessionBus.c_str(), &error);
  std::string address;
  if (connection && dbus_bus_register(connection, &error)) {
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, 5000, &error);
    const char* text = nullptr;
    if (reply && dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID) && text)
      address = text;
    if (reply) dbus_message_unref(reply);
    dbus_message_unref(call);
  }
  if (connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
  dbus_error_free(&error);
  return address;
}

}  // namespace

std::string FindProgram(const std::string& name) {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream list(path);
    for (std::string folder; std::getline(list, folder, ':');) folders.push_back(folder);
  }
  for (const char* system : {"/usr/bin", "/usr/libexec", "/usr/lib/at-spi2-core", "/usr/libexec/at-spi2"})
    folders.push_back(system);
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

DesktopSession::DesktopSession() {
  // The buses put their sockets under a runtime folder of this session's own.
  std::filesystem::create_directories(folder_.Path() / "runtime");
  chmod((folder_ / "runtime").c_str(), 0700);
  if (StartDisplay() && StartSessionBus()) StartAccessibilityBus();
}

DesktopSession::~DesktopSession() {
  launcher_.reset();
  bus_.reset();
  server_.reset();
}

bool DesktopSession::StartDisplay() {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) {
    problem_ = "Xvfb is not installed";
    return false;
  }
  // The server keeps no lock files here, so a number it picked for itself
  // can be another desktop's started at the same time, whose socket it then
  // takes over. The number is this process's own instead, unique among the
  // desktops running at once; a clash with any other server is seen by
  // asking the display for its size, and the next number is tried.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!StartServer(100 + (getpid() * 5 + attempt) % 30000)) continue;
    if (DisplayAnswers()) return true;
    server_.reset();
    display_.clear();
  }
  problem_ = "no display of its own answered: " + Log();
  return false;
}

bool DesktopSession::StartServer(int number) {
  const std::string screen =
      std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  // -displayfd 1: the server writes its display number to standard output
  // once it accepts connections, and nothing where the number is taken.
  server_ = std::make_unique<SpawnedProcess>(
      std::vector<std::string>{FindProgram("Xvfb"), ":" + std::to_string(number), "-displayfd", "1", "-screen", "0",
                               screen, "-nolisten", "tcp", "-br"},
      Environment(), folder_ / "xvfb.log", true);
  const std::string ready = server_->Started() ? server_->ReadLine(kStartLimit) : std::string();
  if (ready.empty()) {
    server_.reset();
    return false;
  }
  display_ = ":" + ready;
  return true;
}

bool DesktopSession::DisplayAnswers() const {
  const std::string tool = FindProgram("xdotool");
  if (tool.empty()) return true;
  SpawnedProcess ask({tool, "getdisplaygeometry"}, Environment(), folder_ / "display.log", true);
  const std::string size = ask.ReadLine(kStartLimit);
  ask.WaitForEnd(kStartLimit);
  return size == std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight);
}

bool DesktopSession::StartSessionBus() {
  const std::string daemon = FindProgram("dbus-daemon");
  if (daemon.empty()) {
    problem_ = "dbus-daemon (dbus) is not installed";
    return false;
  }
  bus_ = std::make_unique<SpawnedProcess>(
      std::vector<std::string>{daemon, "--session", "--nofork", "--nopidfile", "--print-address=1",
                               "--address=unix:dir=" + folder_ / "runtime"},
      Environment(), folder_ / "bus.log", true);
  sessionBus_ = bus_->Started() ? bus_->ReadLine(kStartLimit) : std::string();
  if (sessionBus_.empty()) {
    problem_ = "the D-Bus session bus did not start: " + Log();
    return false;
  }
  return true;
}

bool DesktopSession::StartAccessibilityBus() {
  const std::string launcher = FindProgram("at-spi-bus-launcher");
  if (launcher.empty()) {
    problem_ = "at-spi-bus-launcher (at-spi2-core) is not installed";
    return false;
  }
  launcher_ = std::make_unique<SpawnedProcess>(std::vector<std::string>{launcher, "--launch-immediately"},
                                               Environment(), folder_ / "launcher.log");
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  while (accessibilityBus_.empty() && std::chrono::steady_clock::now() < until && !launcher_->Ended()) {
    accessibilityBus_ = AskAccessibilityBus(sessionBus_);
    if (accessibilityBus_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (accessibilityBus_.empty()) {
    problem_ = "the accessibility bus did not start: " + Log();
    return false;
  }
  return true;
}

std::vector<std::string> DesktopSession::Environment(const std::map<std::string, std::string>& extra) const {
  std::map<std::string, std::string> set = {{"XDG_RUNTIME_DIR", folder_ / "runtime"}};
  if (!display_.empty()) set["DISPLAY"] = display_;
  if (!sessionBus_.empty()) set["DBUS_SESSION_BUS_ADDRESS"] = sessionBus_;
  for (const auto& [name, value] : extra) set[name] = value;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // Another desktop's own ways in are left behind. A program finds the
    // accessibility bus through the session bus, as on a desktop: Qt 6.4
    // given its address outright connects but never puts its windows there.
    if (set.count(name) || name == "WAYLAND_DISPLAY" || name == "AT_SPI_BUS_ADDRESS") continue;
    environment.push_back(text);
  }
  for (const auto& [name, value] : set) environment.push_back(name + "=" + value);
  return environment;
}

void DesktopSession::Enter() const {
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", sessionBus_.c_str(), 1);
  setenv("AT_SPI_BUS_ADDRESS", accessibilityBus_.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (folder_ / "runtime").c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
}

std::string DesktopSession::Log() const {
  std::string log;
  for (const char* name : {"xvfb.log", "display.log", "bus.log", "launcher.log"}) {
    std::ifstream file(folder_ / name);
    std::stringstream text;
    text << file.rdbuf();
    if (!text.str().empty()) log += std::string("[") + name + "] " + text.str();
  }
  return log;
}

}  // namespace lumigrab
