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
  CutOffAndWait();
}

bool ScreenRequestWorker::Start(Link& link, CalculatorModel asked, Done done) {
  if (running_) return false;
  running_ = true;
  done_ = std::move(done);
  stop_ = std::make_shared<std::atomic<bool>>(false);
  const unsigned serial = ++serial_;
  CutOff cutOff;
  cutOff.stopped = [stop = stop_] { return stop->load(); };
  thread_.reset(QThread::create([this, &link, asked, serial, cutOff] {
    RequestOutcome outcome;
    outcome.arrived = RequestScreen(link, asked, outcome.picture, outcome.error, kAnswerWait,
                                    &outcome.answered, ScreenPart::kDisplay, cutOff);
    // Back to the window's thread; dropped there if this object is gone by then.
    QMetaObject::invokeMethod(
        this, [this, serial, outcome = std::move(outcome)] { Finished(serial, outcome); },
        Qt::QueuedConnection);
  }));
  thread_->start();
  return true;
}

void ScreenRequestWorker::CutOffAndWait() {
  if (!running_) return;
  stop_->store(true);
  ++serial_;  // its outcome, still on its way, is not this request's end
  RequestOutcome outcome;
  outcome.cutOff = true;
  End(outcome);
}

void ScreenRequestWorker::Finished(unsigned serial, const RequestOutcome& outcome) {
  if (serial != serial_ || !running_) return;
  End(outcome);
}

void ScreenRequestWorker::End(const RequestOutcome& outcome) {
  thread_->wait();
  thread_.reset();
  running_ = false;
  // Taken out first: done may start the next request, which sets its own.
  if (Done done = std::exchange(done_, nullptr)) done(outcome);
}

}  // namespace lumigrab
