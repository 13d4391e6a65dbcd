#include "app/ApplicationSetup.h"

#include <QApplication>
#include <QIcon>

namespace lumigrab {

void SetUpApplication() {
  // The application title, "Lumigrab". No display name is set: on X11 Qt
  // appends one to every window title ("Save Screenshot — Lumigrab"), and
  // each window is to show exactly its own title. Where a display name is
  // asked for, Qt falls back to this name.
  QApplication::setApplicationName(QStringLiteral("Lumigrab"));
  QApplication::setApplicationVersion(QStringLiteral(LUMIGRAB_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("lumigrab"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumigrab.xpm")));
}

}  // namespace lumigrab
