/*
 * Offers the copy scales as a submenu of checkable entries and keeps the chosen one in scale_,
 * which Scale() hands to the code that copies or drags. A click and SetScale both run an entry's
 * triggered handler, so the check mark and scale_ change together.
 */
#include "app/CopySize.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

namespace lumigrab {

namespace {

constexpr int kLargestScale = 4;

}  // namespace

CopySize::CopySize(QWidget& parent)
    : QObject(&parent), menu_(new QMenu(QStringLiteral("Copy size"), &parent)) {
  // Found by this name where the menu bar places it.
  menu_->menuAction()->setObjectName(QStringLiteral("copySize"));
  auto* group = new QActionGroup(menu_);
  group->setExclusive(true);
  for (int scale = 1; scale <= kLargestScale; ++scale) {
    QAction* action = menu_->addAction(QStringLiteral("%1\u00D7").arg(scale));
    action->setCheckable(true);
    action->setChecked(scale == scale_);
    action->setData(scale);
    group->addAction(action);
    connect(action, &QAction::triggered, this, [this, scale] { scale_ = scale; });
  }
}

void CopySize::SetScale(int scale) {
  // A scale outside 1 to 4 matches no entry and changes nothing.
  for (QAction* action : menu_->actions())
    if (action->data().toInt() == scale) action->trigger();
}

QAction* CopySize::MenuAction() const { return menu_->menuAction(); }

}  // namespace lumigrab
