// The port list's popup as wide as its longest entry, while the closed list
// keeps its own width: "TI-84 Plus CE (USB)" is read whole when choosing,
// and the window's layout does not move for it.
#pragma once

#include <QObject>

class QComboBox;

namespace lumigrab {

class PopupWidth : public QObject {
 public:
  // Lives as a child of box and follows its entries as they come, go and
  // are renamed.
  explicit PopupWidth(QComboBox& box);

  // The popup's width for the entries box holds now.
  int Needed() const;

 private:
  void Update();

  QComboBox& box_;
};

}  // namespace lumigrab
