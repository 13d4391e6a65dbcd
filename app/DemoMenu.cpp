/*
 * Keeps the model the demo plays and the model the window asks for in step. Choosing an entry, by
 * hand or through Choose, runs one handler that writes both played_ and the form's Model.
 */
#include "app/DemoMenu.h"

#include <utility>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "app/Image.h"
#include "app/MainForm.h"

namespace lumigrab {

DemoMenu::DemoMenu(TMainForm& form, std::shared_ptr<DemoModelChoice> played)
    : QObject(&form),
      form_(form),
      played_(std::move(played)),
      menu_(new QMenu(QStringLiteral("Demo calculator"), &form)) {
  // Auto names no single calculator and has no entry here, so the TI-92 is checked instead.
  const CalculatorModel first = form.Model == CalculatorModel::kAuto ? CalculatorModel::kTi92 : form.Model;
  auto* group = new QActionGroup(menu_);
  group->setExclusive(true);
  for (const CalculatorRow& row : kCalculatorRows) {
    if (row.model == CalculatorModel::kAuto) continue;  // a demo plays one calculator
    QAction* action = menu_->addAction(QString::fromUtf8(row.name));
    action->setCheckable(true);
    action->setChecked(row.model == first);
    action->setData(static_cast<int>(row.model));
    group->addAction(action);
    const CalculatorModel model = row.model;
    connect(action, &QAction::triggered, this, [this, model] {
      played_->Set(model);
      form_.Model = model;
    });
  }
  // setChecked() does not emit triggered, so the first model is set here. The form's Model is left
  // alone: auto stays auto until an entry is chosen.
  played_->Set(first);
  MenuAction()->setObjectName(QStringLiteral("demoModel"));
  form.Image->addAction(MenuAction());
}

void DemoMenu::Choose(CalculatorModel model) {
  for (QAction* action : menu_->actions())
    if (action->data().toInt() == static_cast<int>(model)) action->trigger();
}

QAction* DemoMenu::MenuAction() const { return menu_->menuAction(); }

}  // namespace lumigrab
