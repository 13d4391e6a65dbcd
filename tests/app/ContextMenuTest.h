// Finding the entries of the picture's context menu by their text, as a user
// finds them.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

#include "app/Image.h"
#include "app/MainForm.h"

namespace lumigrab {

// The entry of form's context menu whose text starts with text; nullptr if none.
inline QAction* MenuEntry(TMainForm& form, const QString& text) {
  for (QAction* action : form.Image->actions())
    if (action->text().startsWith(text)) return action;
  return nullptr;
}

// The entry of the "Copy size" submenu with text; nullptr if none.
inline QAction* CopySizeEntry(TMainForm& form, const QString& text) {
  QAction* submenu = MenuEntry(form, QStringLiteral("Copy size"));
  if (submenu == nullptr || submenu->menu() == nullptr) return nullptr;
  for (QAction* action : submenu->menu()->actions())
    if (action->text() == text) return action;
  return nullptr;
}

}  // namespace lumigrab
