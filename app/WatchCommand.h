// The live view: "Live view" in the picture's context menu, or F6, asks the
// calculator for its screen again as soon as the previous answer is in, with
// no pause between, until it is chosen again, another port is chosen or
// requests fail a few times in a row (the reason then stays in the status
// bar; a single failure is asked again after a calculator's pause). The requests
// run one after another off the window's thread through the screen request
// command (F5's path), each screen shown as it comes; the status bar counts
// the frames ("Live view: 12 frames, 3.1 per
// second"), and the action is checked exactly while the view runs. With the
// model left to auto, the link asks the calculator that answered last first.
#pragma once

#include <QObject>

#include "app/FrameRate.h"
#include "protocol/Calculators.h"

class QAction;

namespace lumigrab {

class ScreenRequestCommand;
struct RequestEnd;
class TMainForm;

class WatchCommand : public QObject {
 public:
  // Lives as a child of form, whose picture and port list must exist.
  WatchCommand(TMainForm& form, ScreenRequestCommand& request);

  bool Watching() const { return watching_; }
  // Starts watching; with an F5 request under way, from its end on.
  void Start();
  // Stops; the status falls back to the resting text where it showed the count.
  void Stop();
  int Frames() const { return rate_.Frames(); }

  QAction* Action() const { return action_; }

 private:
  // Queues the next request on the event loop.
  void Continue();
  void RequestOnce();
  void RequestEnded(const RequestEnd& end);
  // A request failed: asked again, or after a few in a row the view ends.
  void Failed();
  // Ends the view, leaving the status as it is.
  void End();
  std::string CountText() const;

  TMainForm& form_;
  ScreenRequestCommand& request_;
  QAction* action_;
  FrameRate rate_;
  // The model the next request of this view asks.
  CalculatorModel asking_ = CalculatorModel::kAuto;
  bool watching_ = false;
  int failures_ = 0;  // requests failed since the last screen
  // A request is queued on the event loop, so a stop and a quick restart do
  // not queue a second chain of requests.
  bool queued_ = false;
};

}  // namespace lumigrab
