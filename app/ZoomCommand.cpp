/*
 * Offers the zoom factors as exclusive, checkable actions and passes the chosen one to the form.
 * The constructor makes the actions before it applies the loaded zoom, because SetZoom works
 * through them; Store later saves a changed choice.
 */
#include "app/ZoomCommand.h"

#include <QAction>
#include <QActionGroup>

#include "app/MainForm.h"
#include "settings/SettingsFile.h"

namespace lumigrab {

namespace {

constexpr int kLargestZoom = 4;

QString ActionName(int zoom) { return QStringLiteral("zoom%1").arg(zoom); }

}  // namespace

ZoomCommand::ZoomCommand(TMainForm& form) : QObject(&form), form_(form) {
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (int zoom = 1; zoom <= kLargestZoom; ++zoom) {
    auto* action = new QAction(QStringLiteral("%1\u00D7").arg(zoom), &form);
    action->setObjectName(ActionName(zoom));
    action->setCheckable(true);
    // Digit key codes are consecutive, so zoom 3 gives Qt::Key_3.
    action->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + zoom)));
    action->setShortcutContext(Qt::WindowShortcut);
    group->addAction(action);
    form.addAction(action);
    connect(action, &QAction::triggered, this, [this, zoom] { SetZoom(zoom); });
  }
  stored_ = LoadZoom();
  SetZoom(stored_);
}

void ZoomCommand::SetZoom(int zoom) {
  QAction* action = Action(zoom);
  // The lookup doubles as the range check: 5 has no action, so the current zoom stays. setChecked
  // does not emit triggered, so this is not entered again.
  if (action == nullptr) return;
  zoom_ = zoom;
  action->setChecked(true);
  form_.SetZoom(zoom);
}

QAction* ZoomCommand::Action(int zoom) const {
  return form_.findChild<QAction*>(ActionName(zoom), Qt::FindDirectChildrenOnly);
}

std::string ZoomCommand::Store() {
  if (zoom_ == stored_) return {};
  std::string error = SaveZoom(zoom_);
  // Updated only on success, so a failed save is tried again by the next call.
  if (error.empty()) stored_ = zoom_;
  return error;
}

}  // namespace lumigrab
