// The commands and keys a desktop user expects in the window, none of which
// changes what it shows: "Copy" (Ctrl+C) copies the picture, "Save..."
// (Ctrl+S) saves it as the button does, "Quit" (Ctrl+Q) closes the window
// as "Close" does, and Enter or keypad Enter presses the button that has
// the focus. The three commands are actions of the window, named "copy",
// "save" and "quit", for the menu bar to show.
#pragma once

#include <QObject>

class QAction;

namespace lumigrab {

class CopySize;
class TMainForm;

class WindowKeys : public QObject {
 public:
  // Lives as a child of form; form must already have its buttons.
  WindowKeys(TMainForm& form, const CopySize& size);

  // Puts the picture on the clipboard as an image, at the size chosen in
  // size; the platform offers it as PNG, BMP and its other image types.
  void CopyPicture();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An action of the window named name, working whichever control has the
  // focus, and not while a dialog of the window is open in front of it.
  QAction* WindowAction(const char* name, const QString& text, const QKeySequence& key);

  TMainForm& form_;
  const CopySize& size_;
};

}  // namespace lumigrab
