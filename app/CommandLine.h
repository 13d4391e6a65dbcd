// The program's command line: --help, --version, --demo, --virtual-cable FILE
// (--shared-cable), --cable CABLE, --model MODEL and --verbose. Without options the window talks
// to the real ports and its screen requests find the calculator's model.
#pragma once

#include <QString>
#include <QStringList>

#include "chooser/OpenLink.h"

namespace lumigrab {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  // What stands behind the port registers, for kRun; its model is the
  // calculator the window's screen requests address (and the demo plays).
  BackendChoice backend;
  // The help text, the version line or the error, each ending in a newline.
  QString message;
};

// Exit code for a command line that cannot be used.
inline constexpr int kUsageExitCode = 2;

// arguments[0] is the program itself, as in QCoreApplication::arguments().
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace lumigrab
