// Runs a screen request on a thread of its own, so the window keeps
// repainting and taking clicks however long the calculator takes; the
// outcome comes back to the window's thread through its event loop. A
// request can be cut off, and waited for, at any moment: the link then gives
// up within its own patience.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "exchange/choice/ScreenSession.h"
#include "image/Picture.h"
#include "protocol/Calculators.h"

class QThread;

namespace lumigrab {

class Link;

struct RequestOutcome {
  bool arrived = false;
  bool cutOff = false;  // ended by CutOffAndWait: neither screen nor reason is worth showing
  Picture picture;      // the screen, when it arrived
  CalculatorModel answered = CalculatorModel::kAuto;
  std::string error;    // why not, when it did not
};

class ScreenRequestWorker : public QObject {
 public:
  using Done = std::function<void(const RequestOutcome&)>;

  explicit ScreenRequestWorker(QObject* parent);
  // Cuts off a request still running and waits for it.
  ~ScreenRequestWorker() override;

  // Asks `asked` for its screen over link, which nothing else may use until
  // done is called (on this object's thread). False, with nothing started,
  // while a request runs.
  bool Start(ScreenSession& session, Link& link, CalculatorModel asked, Done done);
  // The same again and again, each request as soon as the one before has
  // its answer, so that the link's rate, not the window's, sets the pace:
  // each screen goes to frame (on this object's thread) while the next is
  // asked for, until a request fails or Stop; done then tells how the last
  // one ended.
  bool StartRepeating(ScreenSession& session, Link& link, CalculatorModel asked, Done frame, Done done);
  bool Running() const { return running_; }
  // Has the running request give up without waiting for it; done follows
  // through the event loop, with cutOff set unless a screen came first.
  void Stop();
  // Has the running request give up and waits until it has; done is called
  // before this returns, with cutOff set. Nothing when none runs.
  void CutOffAndWait();

 private:
  bool Launch(ScreenSession& session, Link& link, CalculatorModel asked, bool repeat);
  // What the thread runs: the requests, each outcome handed back.
  void Run(ScreenSession& session, Link& link, CalculatorModel asked, bool repeat, unsigned serial,
           const std::shared_ptr<std::atomic<bool>>& stop);
  void Frame(unsigned serial, const RequestOutcome& outcome);
  void Finished(unsigned serial, const RequestOutcome& outcome);
  // Joins the thread and hands outcome to done.
  void End(const RequestOutcome& outcome);

  std::unique_ptr<QThread> thread_;
  std::shared_ptr<std::atomic<bool>> stop_;
  Done done_;
  Done frame_;
  // Tells the outcome of a request cut off, which still arrives, from the next one's.
  unsigned serial_ = 0;
  bool running_ = false;
};

}  // namespace lumigrab
