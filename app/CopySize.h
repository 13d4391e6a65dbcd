// The size at which Ctrl+C and dragging hand the picture to other programs:
// "Copy size" in the picture's context menu, 1x to 4x, enlarged by whole
// pixels. Chosen for the session only; "Save..." keeps the screen's own size.
#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;

namespace lumigrab {

class CopySize : public QObject {
 public:
  // The submenu belongs to parent; its entry is MenuAction, for the owner to
  // place in the context menu.
  explicit CopySize(QWidget& parent);

  // 1 to 4; 1 until the user chooses otherwise.
  int Scale() const { return scale_; }
  // Chooses a scale as the menu does (the matching entry is checked).
  void SetScale(int scale);

  QAction* MenuAction() const;
  QMenu* Menu() const { return menu_; }

 private:
  QMenu* menu_;
  int scale_ = 1;
};

}  // namespace lumigrab
