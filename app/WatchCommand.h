// The live view: "Watch the screen" in the picture's context menu, or F6,
// asks the calculator for its screen again each time the previous answer
// arrived, until it is chosen again, another port is chosen or a request
// fails. Each request goes through the screen request command (F5's path),
// and the next one starts from the event loop, so the window takes clicks
// and keys between them. With the model left to auto, the link asks the
// calculator that answered last first.
#pragma once

#include <QObject>

#include "protocol/Calculators.h"

class QAction;

namespace lumigrab {

class ScreenRequestCommand;
class TMainForm;

class WatchCommand : public QObject {
 public:
  // Lives as a child of form, whose picture and port list must exist.
  WatchCommand(TMainForm& form, ScreenRequestCommand& request);

  bool Watching() const { return watching_; }
  // Starts watching, unless a request is under way (then it is dropped, as
  // F5 is).
  void Start();
  void Stop();

  QAction* Action() const { return action_; }

 private:
  // Queues the next request on the event loop.
  void Continue();
  void RequestOnce();

  TMainForm& form_;
  ScreenRequestCommand& request_;
  QAction* action_;
  // The model the next request of this view asks.
  CalculatorModel asking_ = CalculatorModel::kAuto;
  bool watching_ = false;
  // A request is queued on the event loop, so a stop and a quick restart do
  // not queue a second chain of requests.
  bool queued_ = false;
};

}  // namespace lumigrab
