// Asking the calculator for its screen from the window: F5, or "Get screen"
// in the picture's context menu, runs the request over whatever stands
// behind the chosen entry, addressed to the window's model, and shows the
// answer as a one-layer picture (a TI-89's in the top-left). The exchange
// runs off the window's thread (app/ScreenRequestWorker.h); the window's
// timer, and so the reception cycle, is off meanwhile, so the two never
// share the link.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "protocol/Calculators.h"

class QAction;

namespace lumigrab {

class Link;
class ScreenRequestWorker;
class TMainForm;
struct RequestOutcome;

// How a request ended, once its screen (if any) is shown. The live view's
// requests tell each screen as it comes, while the next is under way.
struct RequestEnd {
  bool arrived = false;
  bool cutOff = false;  // a port choice or the close ended it: nothing was shown
  bool live = false;    // asked for by the live view, which shows its own status
  CalculatorModel answered = CalculatorModel::kAuto;
};

class ScreenRequestCommand : public QObject {
 public:
  // Lives as a child of form; form must already have its picture.
  explicit ScreenRequestCommand(TMainForm& form);

  // Starts a request of the window's model with the status texts of F5:
  // "Requesting the screen...", then "...Done" or why not, which stays until
  // the next thing happens. False (dropped) while a request runs.
  bool Request();
  // Starts the live view's requests of `asked`, one after another at the
  // link's pace, each screen shown and told to the listeners as it comes,
  // until one fails (its reason then shown) or StopLive. The status is the
  // live view's own. False while a request runs.
  bool RequestLive(CalculatorModel asked);
  // Ends the live view's requests without waiting; their end is told as
  // usual. Nothing for F5's request.
  void StopLive();

  bool Running() const;
  // Ends the running request at once and waits for it, so the link behind
  // the entry may be changed or closed. Its listeners hear of it.
  void CutOff();
  // Called on the window's thread each time a request has ended.
  void OnEnd(std::function<void(const RequestEnd&)> listener) { listeners_.push_back(std::move(listener)); }

  // Cuts the request off before any event reaches `ports`, whose handlers
  // may replace the link the request runs on (what USB brings); an F5
  // request cut off so is asked again once the event is handled, on
  // whatever the entry then stands behind, unless CutOff came meanwhile.
  void GuardLinkChanges(QObject& ports);

  QAction* Action() const { return action_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Ended(const RequestOutcome& outcome, bool live);
  // The screen, or why there is none.
  void Show(const RequestOutcome& outcome, bool live);
  void Tell(const RequestEnd& end);
  // Starts F5's request; `announce`: with "Requesting the screen...".
  bool Start(CalculatorModel asked, bool announce);
  // Hands the link to the worker: the entry's problem noted, the timer off.
  Link& TakeLink(CalculatorModel asked, bool live);
  // The filter's cut-off: F5's request resumes from the event loop.
  void CutOffForListChange();

  TMainForm& form_;
  QAction* action_;
  ScreenRequestWorker* worker_;
  // The entry's problem as the request began: a port that cannot be reached
  // goes on saying so, as after a port choice.
  std::string noAccess_;
  QObject* ports_ = nullptr;
  // The running request's: what it asks, and whether for the live view.
  CalculatorModel asked_ = CalculatorModel::kAuto;
  bool live_ = false;
  bool resumePending_ = false;
  std::vector<std::function<void(const RequestEnd&)>> listeners_;
};

}  // namespace lumigrab
