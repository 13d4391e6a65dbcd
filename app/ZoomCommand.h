// View -> 1x to 4x: the window draws each pixel of the picture as a block of
// that many, growing to hold it. The choice is kept in the settings under a
// key of its own, read when the window is made and written as it closes.
#pragma once

#include <string>

#include <QObject>

class QAction;

namespace lumigrab {

class TMainForm;

class ZoomCommand : public QObject {
 public:
  // Lives as a child of form: its actions "zoom1" to "zoom4" (Ctrl+1 to
  // Ctrl+4, one checked at a time) and the stored zoom applied.
  explicit ZoomCommand(TMainForm& form);

  int Zoom() const { return zoom_; }
  // Chooses zoom as its menu entry does.
  void SetZoom(int zoom);
  QAction* Action(int zoom) const;

  // Writes the zoom when it differs from the one stored, so a file is not
  // rewritten for nothing. Empty on success, else the failure's text.
  std::string Store();

 private:
  TMainForm& form_;
  int zoom_ = 1;
  int stored_ = 1;
};

}  // namespace lumigrab
