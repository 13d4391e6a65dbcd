// The demo's choice of calculator: "Demo calculator" in the picture's context
// menu (objectName "demoModel", for the menu bar to find), a submenu of every
// model of the calculator table, one checked. Choosing one makes the demo
// play it and the window's requests (F5, the live view) ask it, as
// --demo --model does at the start. Only a window started with --demo has it.
#pragma once

#include <memory>

#include <QObject>

#include "calculator/DemoModelChoice.h"
#include "protocol/Calculators.h"

class QAction;
class QMenu;

namespace lumigrab {

class TMainForm;

class DemoMenu : public QObject {
 public:
  // Lives as a child of form; played is the choice the demo's link reads.
  // The entry checked at first is the model form asks (a TI-92 for auto).
  DemoMenu(TMainForm& form, std::shared_ptr<DemoModelChoice> played);

  // Chooses model as the menu does (its entry is checked).
  void Choose(CalculatorModel model);

  QAction* MenuAction() const;
  QMenu* Menu() const { return menu_; }

 private:
  TMainForm& form_;
  std::shared_ptr<DemoModelChoice> played_;
  QMenu* menu_;
};

}  // namespace lumigrab
