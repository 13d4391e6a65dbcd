#include "app/ScreenRequestCommand.h"

#include <QAction>
#include <QEvent>
#include <QTimer>
#include <utility>

#include "app/Image.h"
#include "app/MainForm.h"
#include "app/ScreenRequestWorker.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

ScreenRequestCommand::ScreenRequestCommand(TMainForm& form)
    : QObject(&form),
      form_(form),
      action_(new QAction(QStringLiteral("Get screen"), form.Image)),
      worker_(new ScreenRequestWorker(this)) {
  // One action serves both ways in: the picture's context menu lists it with
  // its key, and the key works window-wide, whichever control has the focus.
  action_->setObjectName(QStringLiteral("getScreen"));
  action_->setShortcut(QKeySequence(Qt::Key_F5));
  action_->setShortcutContext(Qt::WindowShortcut);
  connect(action_, &QAction::triggered, this, [this] { Request(); });
  form.Image->addAction(action_);
  form.Image->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool ScreenRequestCommand::Request() { return Start(form_.Model, true); }

bool ScreenRequestCommand::Start(CalculatorModel asked, bool announce) {
  if (worker_->Running()) return false;
  Link& link = TakeLink(asked, false);
  if (announce) form_.SetStatusText(kRequestingText);
  return worker_->Start(form_.CalculatorSession(), link, asked,
                        [this](const RequestOutcome& outcome) { Ended(outcome, false); });
}

bool ScreenRequestCommand::RequestLive(CalculatorModel asked) {
  if (worker_->Running()) return false;
  Link& link = TakeLink(asked, true);
  return worker_->StartRepeating(
      form_.CalculatorSession(), link, asked,
      [this](const RequestOutcome& outcome) {
        Show(outcome, true);
        Tell({true, false, true, outcome.answered});
      },
      [this](const RequestOutcome& outcome) { Ended(outcome, true); });
}

void ScreenRequestCommand::StopLive() {
  if (live_) worker_->Stop();
}

Link& ScreenRequestCommand::TakeLink(CalculatorModel asked, bool live) {
  resumePending_ = false;  // this one takes the place of a request to resume
  Link& link = form_.CalculatorLink();
  // Looked at now, before the link is the worker's: the entry, or what
  // stands behind it, may have changed since the last request.
  noAccess_ = form_.NoAccessText();
  asked_ = asked;
  live_ = live;
  form_.TimerOff();
  return link;
}

bool ScreenRequestCommand::Running() const { return worker_->Running(); }

void ScreenRequestCommand::CutOff() {
  // A resumed request no longer wanted: the link is the reception cycle's.
  if (std::exchange(resumePending_, false) && !Running()) form_.TimerOn();
  worker_->CutOffAndWait();
}

void ScreenRequestCommand::CutOffForListChange() {
  if (!Running()) return;
  // The live view goes on by itself; F5's request is asked again, its
  // "Requesting the screen..." still shown, so the user sees one request.
  const bool resume = !live_;
  const CalculatorModel asked = asked_;
  resumePending_ = resume;  // keeps the timer off through the cut-off's end
  worker_->CutOffAndWait();
  if (!resume) return;
  QTimer::singleShot(0, this, [this, asked] {
    if (std::exchange(resumePending_, false)) Start(asked, false);
  });
}

void ScreenRequestCommand::Ended(const RequestOutcome& outcome, bool live) {
  RequestEnd end{outcome.arrived, outcome.cutOff, live, outcome.answered};
  if (!outcome.cutOff) Show(outcome, live);
  Tell(end);
  // The link is the reception cycle's again, unless a listener has asked
  // for the next screen at once or a request is to resume.
  if (!Running() && !resumePending_) form_.TimerOn();
}

void ScreenRequestCommand::Show(const RequestOutcome& outcome, bool live) {
  if (outcome.arrived) {
    form_.ShowPicture(outcome.picture);
    if (!live) form_.SetStatusText(kRequestingText + kDoneSuffix);
  } else if (!noAccess_.empty()) {
    form_.SetStatusText(noAccess_);
  } else {
    form_.SetStatusText(outcome.error.empty() ? kErrorText : outcome.error);
  }
}

void ScreenRequestCommand::Tell(const RequestEnd& end) {
  // A copy: a listener may add another.
  const auto listeners = listeners_;
  for (const auto& listener : listeners) listener(end);
}

void ScreenRequestCommand::GuardLinkChanges(QObject& ports) {
  ports_ = &ports;
  ports.installEventFilter(this);
}

bool ScreenRequestCommand::eventFilter(QObject* watched, QEvent* event) {
  // What USB brings reaches the port list as queued calls, which may close
  // or replace the chosen entry's link: the request on it ends first.
  if (watched == ports_ && event->type() == QEvent::MetaCall) CutOffForListChange();
  return QObject::eventFilter(watched, event);
}

}  // namespace lumigrab
