// Program entry: reads the command line, opens the link it chooses and runs
// the main window on it until the window closes.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include <QApplication>

#include "app/ApplicationSetup.h"
#include "app/CommandLine.h"
#include "app/DemoMenu.h"
#include "app/MainForm.h"
#include "chooser/PortEntries.h"
#include "files/StandardDescriptors.h"

namespace lumigrab {

namespace {

QStringList RawArguments(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

}  // namespace

}  // namespace lumigrab

using namespace lumigrab;

int main(int argc, char* argv[]) {
  KeepStandardDescriptorsOpen();
  // --help and --version show no window: answer them without needing a display.
  // A bad command line is reported without one too, where there is none to
  // open (with a display, it may be one of Qt's own options, which Qt takes
  // out below before the real check).
  const CommandLine early = ParseCommandLine(RawArguments(argc, argv));
  const bool noDisplay = qEnvironmentVariableIsEmpty("DISPLAY") &&
                         qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                         qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  if (early.action == CommandLine::Action::kHelp || early.action == CommandLine::Action::kVersion ||
      (early.action == CommandLine::Action::kError && noDisplay))
    qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  SetUpApplication();

  // Parsed again now that Qt has taken its own options (-platform and the like) out.
  const CommandLine commandLine = ParseCommandLine(QApplication::arguments());
  switch (commandLine.action) {
    case CommandLine::Action::kHelp:
    case CommandLine::Action::kVersion:
      Print(stdout, commandLine.message);
      return 0;
    case CommandLine::Action::kError:
      Print(stderr, commandLine.message);
      return kUsageExitCode;
    case CommandLine::Action::kRun:
      break;
  }

  // The demo's calculator may be chosen again from the window's Demo menu.
  BackendChoice backend = commandLine.backend;
  std::shared_ptr<DemoModelChoice> demoModel;
  if (backend.kind == LinkKind::kDemo) backend.demoModel = demoModel = std::make_shared<DemoModelChoice>();

  std::string error;
  std::unique_ptr<PortEntries> entries = OpenPortEntries(backend, error);
  if (!entries) {
    std::fprintf(stderr, "lumigrab: %s\n", error.c_str());
    return 1;
  }

  TMainForm MainForm(std::move(entries));
  MainForm.Model = commandLine.backend.model;
  if (demoModel) new DemoMenu(MainForm, demoModel);
  // Started without a link option (from the desktop's menu, say): the port
  // list also offers what is on USB, and takes it by itself where LPT1
  // cannot be used. A link named on the command line is the one the user
  // wants, and stays the only one. Where libusb cannot watch the bus, the
  // list is LPT1 and LPT2 as before.
  if (commandLine.backend.kind == LinkKind::kHardware) MainForm.WatchUsb();
  MainForm.show();
  return QApplication::exec();
}
