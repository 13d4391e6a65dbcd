#include "app/SaveDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace lumigrab {

void TSaveDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (!chosen.isEmpty()) {
    const QFileInfo name(chosen.first());
    // A folder typed as the name is Qt's own business: the dialog opens it.
    if (!name.isDir() && !QFileInfo(name.absolutePath()).isDir()) {
      // Qt's own words for a missing folder, in the user's language where
      // Qt has them.
      QMessageBox::warning(this, windowTitle(),
                           QFileDialog::tr("%1\nDirectory not found.\nPlease verify the "
                                           "correct directory name was given.")
                               .arg(QDir::toNativeSeparators(name.absolutePath())));
      return;
    }
  }
  QFileDialog::accept();
}

}  // namespace lumigrab
