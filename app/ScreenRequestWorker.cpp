/*
 * Runs screen requests on a thread of their own and brings each outcome back to this object's
 * thread as a queued call. Launch starts the loop in Run; Frame passes on the screens of a
 * repeating request, and End closes each request and calls done. The session and link are held by
 * reference, so they must outlive the run.
 */
#include "app/ScreenRequestWorker.h"

#include <utility>

#include <QThread>

#include "link/CutOff.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

ScreenRequestWorker::ScreenRequestWorker(QObject* parent) : QObject(parent) {}

ScreenRequestWorker::~ScreenRequestWorker() {
  // Nothing is told any more: whoever would listen is going too.
  done_ = nullptr;
  frame_ = nullptr;
  // Run uses this object, so its thread must have finished before the members go.
  CutOffAndWait();
}

bool ScreenRequestWorker::Start(ScreenSession& session, Link& link, CalculatorModel asked, Done done) {
  if (running_) return false;
  done_ = std::move(done);
  frame_ = nullptr;
  return Launch(session, link, asked, false);
}

bool ScreenRequestWorker::StartRepeating(ScreenSession& session, Link& link, CalculatorModel asked, Done frame, Done done) {
  if (running_) return false;
  done_ = std::move(done);
  frame_ = std::move(frame);
  return Launch(session, link, asked, true);
}

bool ScreenRequestWorker::Launch(ScreenSession& session, Link& link, CalculatorModel asked, bool repeat) {
  running_ = true;
  stop_ = std::make_shared<std::atomic<bool>>(false);
  // Marks this run's queued calls. If the run gets 5 and is cut off, serial_ becomes 6, so a late
  // Finished(5) is ignored, and the next run gets 7.
  const unsigned serial = ++serial_;
  thread_.reset(QThread::create(
      [this, &session, &link, asked, repeat, serial, stop = stop_] { Run(session, link, asked, repeat, serial, stop); }));
  thread_->start();
  return true;
}

void ScreenRequestWorker::Run(ScreenSession& session, Link& link, CalculatorModel asked, bool repeat, unsigned serial,
                              const std::shared_ptr<std::atomic<bool>>& stop) {
  CutOff cutOff;
  cutOff.stopped = [stop] { return stop->load(); };
  for (;;) {
    RequestOutcome outcome;
    outcome.arrived = RequestScreen(session, link, asked, outcome.picture, outcome.error, kAnswerWait,
                                    &outcome.answered, ScreenPart::kDisplay, cutOff);
    // A screen that arrived despite a stop still counts as arrived; in a repeating run it then
    // goes out through Finished as the last outcome, not through Frame.
    outcome.cutOff = !outcome.arrived && stop->load();
    // Back to the window's thread; dropped there if this object is gone by then.
    if (repeat && outcome.arrived && !stop->load()) {
      QMetaObject::invokeMethod(
          this, [this, serial, outcome = std::move(outcome)] { Frame(serial, outcome); },
          Qt::QueuedConnection);
      // The next request starts without waiting for Frame to have run.
      continue;
    }
    QMetaObject::invokeMethod(
        this, [this, serial, outcome = std::move(outcome)] { Finished(serial, outcome); },
        Qt::QueuedConnection);
    return;
  }
}

void ScreenRequestWorker::Stop() {
  // Only raises the flag; the end comes later through Finished, unlike CutOffAndWait, which
  // reports it before returning.
  if (running_) stop_->store(true);
}

void ScreenRequestWorker::CutOffAndWait() {
  if (!running_) return;
  stop_->store(true);
  ++serial_;  // its outcome, still on its way, is not this request's end
  RequestOutcome outcome;
  outcome.cutOff = true;
  End(outcome);
}

void ScreenRequestWorker::Frame(unsigned serial, const RequestOutcome& outcome) {
  if (serial == serial_ && running_ && frame_) frame_(outcome);
}

void ScreenRequestWorker::Finished(unsigned serial, const RequestOutcome& outcome) {
  if (serial != serial_ || !running_) return;
  End(outcome);
}

void ScreenRequestWorker::End(const RequestOutcome& outcome) {
  // Blocks until Run has returned, so the link is no longer in use when done is called.
  thread_->wait();
  thread_.reset();
  running_ = false;
  // Taken out first: done may start the next request, which sets its own.
  frame_ = nullptr;
  if (Done done = std::exchange(done_, nullptr)) done(outcome);
}

}  // namespace lumigrab
