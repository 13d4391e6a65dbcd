// "Save to Pictures": the picture the window shows goes at once, as PNG, into
// a "Lumigrab" folder in the user's Pictures folder (XDG_PICTURES_DIR),
// named after its calculator and the time ("TI-92 2026-12-18 04-28-03.png"),
// never over a file that is there (" (2)", " (3)"... instead).
#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "image/Picture.h"

class QAction;

namespace lumigrab {

class PictureHistory;
class TMainForm;

// The file name for a picture of model taken at time, the nth of that
// second (1 for the first): "TI-92 2026-12-18 04-28-03.png", then
// "TI-92 2026-12-18 04-28-03 (2).png". A "/" in model becomes "-".
QString PicturesFileName(const QString& model, const QDateTime& time, int nth);

// Writes picture as a new PNG file in folder (made, with its parents, where
// missing), named as above; never replaces a file. The path written, or
// empty with error set.
QString SaveIntoFolder(const QString& folder, const Picture& picture, const QString& model,
                       const QDateTime& time, QString& error);

class PicturesFolderSave : public QObject {
 public:
  // Lives as a child of form; the action (objectName "saveToPictures",
  // Ctrl+Shift+S) is in the picture's context menu.
  PicturesFolderSave(TMainForm& form, const PictureHistory& history);

  // Saves the window's picture; the status says where, ShowError why not.
  void Save();

  QAction* Action() const { return action_; }

  // The time the file is named after; the clock unless replaced.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

 private:
  TMainForm& form_;
  const PictureHistory& history_;
  QAction* action_;
};

}  // namespace lumigrab
