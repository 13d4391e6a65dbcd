/*
 * Switches a full-screen view of the window's picture on and off through one checkable action.
 * Checking it runs Enter, which builds the view, lends it the window's commands and ties its
 * repaint to the image's change callback. Closing the view unchecks the action, and unchecking
 * runs Leave, which unties the image and closes the view, so either can come first.
 */
#include "app/PresenterCommand.h"

#include <QAction>

#include "app/Image.h"
#include "app/MainForm.h"
#include "app/PresenterView.h"

namespace lumigrab {

namespace {

// The window's commands that keep their keys in the view.
constexpr const char* kCommandsInView[] = {"getScreen", "liveView", "record"};

}  // namespace

PresenterCommand::PresenterCommand(TMainForm& form)
    : QObject(&form), form_(form), action_(new QAction(QStringLiteral("Presenter view"), &form)) {
  action_->setObjectName(QStringLiteral("presenterView"));
  action_->setCheckable(true);
  action_->setShortcut(QKeySequence(Qt::Key_F11));
  action_->setShortcutContext(Qt::WindowShortcut);
  form.addAction(action_);
  connect(action_, &QAction::toggled, this, [this](bool on) {
    if (on) {
      Enter();
    } else {
      Leave();
    }
  });
}

QString PresenterCommand::Caption() const {
  CalculatorModel model = form_.CalculatorSession().PreferredModel();
  if (model == CalculatorModel::kAuto) model = form_.Model;
  QString caption;
  if (model != CalculatorModel::kAuto) caption = QString::fromUtf8(CalculatorRowOf(model).name);
  const auto* live = form_.findChild<QAction*>(QStringLiteral("liveView"));
  if (live != nullptr && live->isChecked())
    caption += caption.isEmpty() ? QStringLiteral("Live") : QStringLiteral(" \u00B7 Live");
  return caption;
}

void PresenterCommand::Enter() {
  if (view_ != nullptr) return;
  const TImage& image = *form_.Image;
  view_ = new PresenterView([&image]() -> const QImage& { return image.Bitmap(); }, &form_);
  view_->setAttribute(Qt::WA_DeleteOnClose);
  view_->caption = [this] { return Caption(); };
  // Closed by Esc, F11 or the window system alike: the menu entry follows,
  // and the keys go back to the window.
  view_->left = [this] {
    action_->setChecked(false);
    form_.activateWindow();
  };
  // The view is a window of its own, so a window-wide shortcut works there only if the view holds
  // the action too.
  view_->addAction(action_);
  for (const char* name : kCommandsInView)
    if (auto* command = form_.findChild<QAction*>(QString::fromLatin1(name))) {
      view_->addAction(command);
      if (command->isCheckable()) connect(command, &QAction::toggled, view_, qOverload<>(&QWidget::update));
    }
  form_.Image->changed = [view = view_] {
    if (view != nullptr) view->update();
  };
  view_->ShowOn(form_.screen());
}

void PresenterCommand::Leave() {
  form_.Image->changed = nullptr;
  action_->setChecked(false);
  // If the action was still checked, unchecking it has just run Leave from within, and the view is
  // already dealt with.
  if (view_ == nullptr) return;
  PresenterView* view = view_;
  // Cleared by hand because deletion on close is deferred: until then the pointer would still hold
  // the closing view, and Enter would return early.
  view_ = nullptr;
  view->close();
}

}  // namespace lumigrab
