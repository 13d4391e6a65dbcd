// The Help menu's commands: "Keys" lists every key and menu entry of the
// window, "Quick start" (F1) says how to get a first screen on each kind of
// link, and "About Lumigrab" gives the version and the licence. Each opens a
// window of its own beside the main one, which stays usable meanwhile.
#pragma once

#include <QObject>
#include <QString>

class QDialog;

namespace lumigrab {

class TMainForm;

class HelpCommands : public QObject {
 public:
  // Lives as a child of form: the actions "helpKeys", "helpQuickStart" and
  // "helpAbout", and the dialogs "keysDialog", "quickStartDialog" and
  // "aboutDialog" they open.
  explicit HelpCommands(TMainForm& form);

  // The texts the dialogs show, as rich text. The keys are read from the
  // menu bar as it is when asked.
  QString KeysText() const;
  static QString QuickStartText();
  static QString AboutText();

 private:
  // Opens, or brings to the front, the dialog named name.
  void Show(const QString& name, const QString& title, const QString& text);

  TMainForm& form_;
};

}  // namespace lumigrab
