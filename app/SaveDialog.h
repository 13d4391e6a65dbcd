// The window's save dialog, which also insists that the chosen name's folder
// exists: a name in a missing folder is refused inside the dialog, which
// stays open to have it corrected, rather than being taken and then failing
// to save.
#pragma once

#include <QFileDialog>

namespace lumigrab {

class TSaveDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override;
};

}  // namespace lumigrab
