/*
 * Saves the shown picture under a name made from its model and the time, moving on to numbered
 * names while the name is taken. Save finds the folder and passes picture, model and time to
 * SaveIntoFolder, which gets each candidate from PicturesFileName and lets the exclusive creation
 * in SaveNewPictureFile decide whether it is free. A failure comes back as an empty path with its
 * reason in error, and Save shows the user either outcome.
 */
#include "app/PicturesFolderSave.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <new>

#include "app/Image.h"
#include "app/MainForm.h"
#include "app/PictureFile.h"
#include "app/PictureHistory.h"

namespace lumigrab {

namespace {

// Names tried in one second before giving up: far more than anyone saves.
constexpr int kMostInOneSecond = 1000;

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

QString PicturesFileName(const QString& model, const QDateTime& time, int nth) {
  QString name = model;
  // A slash left in the name would make the path point into a subfolder that mkpath was not asked
  // to make.
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  name += QLatin1Char(' ') + time.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
  if (nth > 1) name += QStringLiteral(" (%1)").arg(nth);
  return name + QString::fromUtf8(FileFormatRowOf(PictureFormat::kPng).extensions.front());
}

QString SaveIntoFolder(const QString& folder, const Picture& picture, const QString& model,
                       const QDateTime& time, QString& error) {
  if (!QDir().mkpath(folder)) {
    error = QStringLiteral("Cannot create folder ") + folder;
    return {};
  }
  // The time stays fixed through the loop, so nth alone tells the candidates apart.
  for (int nth = 1; nth <= kMostInOneSecond; ++nth) {
    const QString path = QDir(folder).filePath(PicturesFileName(model, time, nth));
    // Created exclusively: a file that appears meanwhile is never replaced,
    // the next number is tried instead.
    if (SaveNewPictureFile(path, PictureFormat::kPng, picture)) return path;
    // Copied at once, since building the message may change errno. Only a taken name is worth
    // another number; other failures end the loop.
    if (const int failure = errno; failure != EEXIST) {
      error = QStringLiteral("Cannot create file ") + path + QStringLiteral(": ") + SystemError(failure);
      return {};
    }
  }
  error = QStringLiteral("Cannot create file in ") + folder + QStringLiteral(": ") + SystemError(EEXIST);
  return {};
}

PicturesFolderSave::PicturesFolderSave(TMainForm& form, const PictureHistory& history)
    : QObject(&form),
      form_(form),
      history_(history),
      action_(new QAction(QStringLiteral("Save to Pictures"), form.Image)) {
  action_->setObjectName(QStringLiteral("saveToPictures"));
  action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  action_->setShortcutContext(Qt::WindowShortcut);
  connect(action_, &QAction::triggered, this, &PicturesFolderSave::Save);
  // The shortcut works only once the action is added to a widget; being its child is not enough.
  form.Image->addAction(action_);
}

void PicturesFolderSave::Save() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (pictures.isEmpty()) {
    form_.ShowError(QStringLiteral("There is no Pictures folder to save into"));
    return;
  }
  const QString folder = QDir(pictures).filePath(QStringLiteral("Lumigrab"));
  QString error;
  QString path;
  try {
    path = SaveIntoFolder(folder, form_.Image->ToPicture(), history_.ShownModel(), Now(), error);
  } catch (const std::bad_alloc&) {
    // The throw left path empty, so the check below reports this text.
    error = QStringLiteral("Not enough memory to save the picture");
  }
  if (path.isEmpty()) {
    form_.ShowError(error);
    return;
  }
  form_.SetStatusText((QStringLiteral("Saved to ") + QDir::toNativeSeparators(path)).toStdString());
}

}  // namespace lumigrab
