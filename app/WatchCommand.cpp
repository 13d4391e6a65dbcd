#include "app/WatchCommand.h"

#include <QAction>
#include <QComboBox>
#include <QTimer>

#include "app/Image.h"
#include "app/MainForm.h"
#include "app/ScreenRequestCommand.h"

namespace lumigrab {

WatchCommand::WatchCommand(TMainForm& form, ScreenRequestCommand& request)
    : QObject(&form),
      form_(form),
      request_(request),
      action_(new QAction(QStringLiteral("Watch the screen"), form.Image)) {
  action_->setCheckable(true);
  action_->setShortcut(QKeySequence(Qt::Key_F6));
  action_->setShortcutContext(Qt::WindowShortcut);
  connect(action_, &QAction::triggered, this, [this](bool checked) {
    if (checked) {
      Start();
    } else {
      Stop();
    }
  });
  form.Image->addAction(action_);
  // Another port is another calculator, or none: the view stops rather than
  // carry on over a link the user did not ask to watch.
  connect(form.ComboBox, &QComboBox::activated, this, [this] { Stop(); });
}

void WatchCommand::Start() {
  // F6 pressed while a request runs reaches the window only as the request
  // ends; like F5 then, it is dropped.
  if (request_.Running()) {
    action_->setChecked(watching_);
    return;
  }
  watching_ = true;
  asking_ = form_.Model;
  action_->setChecked(true);
  Continue();
}

void WatchCommand::Stop() {
  watching_ = false;
  action_->setChecked(false);
}

void WatchCommand::Continue() {
  if (queued_) return;
  queued_ = true;
  QTimer::singleShot(0, this, [this] {
    queued_ = false;
    RequestOnce();
  });
}

void WatchCommand::RequestOnce() {
  if (!watching_) return;
  // An F5 request still finishing: this one waits its turn.
  if (request_.Running()) {
    Continue();
    return;
  }
  // A failure ends the view: a calculator that does not answer would
  // otherwise keep the window busy with waits.
  CalculatorModel answered = asking_;
  if (!request_.Request(asking_, answered)) {
    Stop();
    return;
  }
  // On auto the link asks the calculator that answered last first, so a
  // frame costs no search; after a failed one it looks again, so a swapped
  // calculator is found rather than asked for by the old one's id for ever.
  if (watching_) Continue();
}

}  // namespace lumigrab
