/*
 * Builds the menu bar from a fixed table of object names, looking each command up in the form at
 * the time of filling. The constructor fills it once, and an event filter on the form fills it
 * again at the first show, so commands created in between get their entries too.
 */
#include "app/WindowMenus.h"

#include <initializer_list>

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include "app/MainForm.h"

namespace lumigrab {

namespace {

// A separator between groups of entries.
constexpr const char* kGroupEnd = "";

struct MenuRow {
  const char* title;
  std::initializer_list<const char*> commands;
};

const MenuRow kMenus[] = {
    {"&File", {"save", "saveToPictures", "history", kGroupEnd, "quit"}},
    {"&Edit", {"copy", "copySize"}},
    {"&Calculator", {"getScreen", "liveView", "record"}},
    {"&View", {"zoom1", "zoom2", "zoom3", "zoom4", kGroupEnd, "presenterView"}},
    {"&Demo", {"demoModel"}},
    {"&Help", {"helpKeys", "helpQuickStart", kGroupEnd, "helpAbout"}},
};

// row's menu with the commands form has, or nullptr when it has none of them.
QMenu* MenuOf(TMainForm& form, const MenuRow& row) {
  QMenu* menu = nullptr;
  bool groupEnded = false;
  for (const char* name : row.commands) {
    if (*name == '\0') {
      // Only notes that a separator is due, and only once the menu has an entry; it is added ahead
      // of the next command found. With just "quit" present, File therefore gets no separator, and
      // none can end a menu.
      groupEnded = menu != nullptr;
      continue;
    }
    // The search goes through all descendants, so "liveView", a child of the form's picture, is
    // found as well.
    auto* command = form.findChild<QAction*>(QString::fromLatin1(name));
    if (command == nullptr) continue;
    if (menu == nullptr) menu = new QMenu(QString::fromLatin1(row.title), form.MenuBar);
    if (groupEnded) menu->addSeparator();
    groupEnded = false;
    menu->addAction(command);
  }
  return menu;
}

}  // namespace

WindowMenus::WindowMenus(TMainForm& form) : QObject(&form), form_(form) {
  Fill();
  form.installEventFilter(this);
}

void WindowMenus::Fill() {
  // The menus of an earlier fill go; the commands stay with their owners.
  for (QAction* top : form_.MenuBar->actions()) {
    QMenu* menu = top->menu();
    form_.MenuBar->removeAction(top);
    if (menu != nullptr) menu->deleteLater();
  }
  for (const MenuRow& row : kMenus)
    if (QMenu* menu = MenuOf(form_, row)) form_.MenuBar->addMenu(menu);
}

bool WindowMenus::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && event->type() == QEvent::Show) {
    // Removed before filling, so later shows leave the menus alone.
    form_.removeEventFilter(this);
    Fill();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace lumigrab
