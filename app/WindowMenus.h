// The window's menu bar: File, Edit, Calculator, View, Demo and Help, each
// holding the window's commands found by their names, so that every command
// is in sight with its key. A command the window lacks is left out, and a
// menu with none of its commands is not shown.
#pragma once

#include <QObject>

namespace lumigrab {

class TMainForm;

class WindowMenus : public QObject {
 public:
  // Lives as a child of form and fills its menu bar now, and again when the
  // window is first shown, for commands added after it was made.
  explicit WindowMenus(TMainForm& form);

  // Empties the menu bar and places every command that exists now.
  void Fill();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainForm& form_;
};

}  // namespace lumigrab
