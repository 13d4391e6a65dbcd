// The keys a desktop user expects in the window, none of which changes what
// it shows: Ctrl+C copies the picture, Ctrl+S saves it as "Save..." does, and
// Enter or keypad Enter presses the button that has the focus.
#pragma once

#include <QObject>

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
  TMainForm& form_;
  const CopySize& size_;
};

}  // namespace lumigrab
