// Asking the calculator for its screen from the window: F5, or "Request
// screen" in the picture's context menu, runs the request over whatever
// stands behind the chosen entry, addressed to the window's model, and shows
// the answer as a one-layer picture (a TI-89's in the top-left). Nothing is
// added to the window's layout.
#pragma once

#include <QObject>

#include "protocol/Calculators.h"

class QAction;

namespace lumigrab {

class TMainForm;

class ScreenRequestCommand : public QObject {
 public:
  // Lives as a child of form; form must already have its picture.
  explicit ScreenRequestCommand(TMainForm& form);

  // Runs the request, the way a reception cycle runs: the status bar says
  // what happens, and the timer is off until it is over. A request asked for
  // while one runs, or while the window catches up with the input that piled
  // up during one, is dropped. True when a screen arrived and is shown.
  // Asks the window's model.
  bool Request();
  // Asks `asked` instead; on success `answered` is the model that answered.
  bool Request(CalculatorModel asked, CalculatorModel& answered);

  // A request is under way (or the window is catching up after one).
  bool Running() const { return running_; }

  QAction* Action() const { return action_; }

 protected:
  // Keeps the picture's context menu shut while a request is running.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainForm& form_;
  QAction* action_;
  bool running_ = false;
};

}  // namespace lumigrab
