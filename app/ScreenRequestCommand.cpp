#include "app/ScreenRequestCommand.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

#include "app/Image.h"
#include "app/MainForm.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

ScreenRequestCommand::ScreenRequestCommand(TMainForm& form)
    : QObject(&form), form_(form), action_(new QAction(QStringLiteral("Request screen"), form.Image)) {
  // One action serves both ways in: the picture's context menu lists it with
  // its key, and the key works window-wide, whichever control has the focus.
  action_->setShortcut(QKeySequence(Qt::Key_F5));
  action_->setShortcutContext(Qt::WindowShortcut);
  connect(action_, &QAction::triggered, this, [this] { Request(); });
  form.Image->addAction(action_);
  form.Image->setContextMenuPolicy(Qt::ActionsContextMenu);
  form.Image->installEventFilter(this);
}

bool ScreenRequestCommand::Request() {
  CalculatorModel answered = form_.Model;
  return Request(form_.Model, answered);
}

bool ScreenRequestCommand::Request(CalculatorModel asked, CalculatorModel& answered) {
  if (running_) return false;
  running_ = true;
  // Looked at now: the entry, or what stands behind it, may have changed
  // since the last request.
  const std::string noAccess = form_.NoAccessText();
  const bool arrived =
      ShowRequestedScreen(form_, form_.CalculatorSession(), form_.CalculatorLink(), asked, kAnswerWait, &answered).empty();
  // A port that cannot be reached goes on saying so, as it does after a
  // port choice, rather than claiming to wait for a picture.
  if (!noAccess.empty()) form_.SetStatusText(noAccess);
  // The window answered nothing while the request ran (up to its waits and
  // the pause), so every F5 pressed meanwhile is still waiting. Handling that
  // input now, while asking again is refused, drops those presses instead of
  // running one request after another for each of them; a click on "Close"
  // made meanwhile is taken now as well.
  QCoreApplication::processEvents();
  running_ = false;
  return arrived;
}

bool ScreenRequestCommand::eventFilter(QObject* watched, QEvent* event) {
  // A right-click made while the window was busy would otherwise open the
  // menu with an entry that does nothing.
  if (running_ && event->type() == QEvent::ContextMenu) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace lumigrab
