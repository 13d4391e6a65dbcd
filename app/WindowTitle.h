// The window's title: "Lumigrab" on an LPT entry (a parallel port, or the
// virtual cable or demo standing in for one), "Lumigrab — " and the entry's
// name on any other, with " — Live" while a live view runs and
// " — Recording" while recording.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace lumigrab {

// The title for the entry named entry ("" when none is chosen).
QString WindowTitleFor(const QString& entry, bool live, bool recording);

class WindowTitle : public QObject {
 public:
  // Lives as a child of window and keeps its title to box's current entry
  // and to the two actions' checked states; either action may be missing.
  WindowTitle(QWidget& window, QComboBox& box, QAction* liveView, QAction* record);

 private:
  void Update();

  QWidget& window_;
  // Each may go before this as the window is taken down.
  QPointer<QComboBox> box_;
  QPointer<QAction> liveView_;
  QPointer<QAction> record_;
};

}  // namespace lumigrab
