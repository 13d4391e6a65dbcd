// View -> "Presenter view" (F11): the window's picture full screen on the
// window's monitor (app/PresenterView.h), following every new picture and
// each frame of a live view, until Esc or F11. The window's own screen,
// live view and recording keys work there too.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/PresenterView.h"

class QAction;

namespace lumigrab {

class TMainForm;

class PresenterCommand : public QObject {
 public:
  // Lives as a child of form; its action is "presenterView", checked while
  // the view is shown.
  explicit PresenterCommand(TMainForm& form);

  QAction* Action() const { return action_; }
  // The view while it is shown, else nullptr.
  PresenterView* View() const { return view_; }
  // The corner's text: the calculator's name where it is known, and "Live"
  // while a live view runs.
  QString Caption() const;
  // Closes the view if it is shown, as Esc does.
  void Leave();

 private:
  void Enter();

  TMainForm& form_;
  QAction* action_;
  QPointer<PresenterView> view_;
};

}  // namespace lumigrab
