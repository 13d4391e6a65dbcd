// Asking the calculator for its screen from the window: F5, or "Request
// screen" in the picture's context menu, runs the request over whatever
// stands behind the chosen entry and shows the answer as a one-layer picture.
// Nothing is added to the window's layout.
#pragma once

#include <QObject>

class QAction;
class TMainForm;

class ScreenRequestCommand : public QObject {
 public:
  // Lives as a child of form; form must already have its picture.
  explicit ScreenRequestCommand(TMainForm& form);

  // Runs the request, the way a reception cycle runs: the status bar says
  // what happens, and the timer is off until it is over.
  void Request();

  QAction* Action() const { return action_; }

 private:
  TMainForm& form_;
  QAction* action_;
};
