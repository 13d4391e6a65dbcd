#include "app/PictureFile.h"

#include <QFile>
#include <cerrno>
#include <new>

#include "files/SaveFile.h"

namespace lumigrab {

QString SavePictureFile(const QString& fileName, const Picture& picture) {
  const std::string path = QFile::encodeName(fileName).toStdString();
  SaveResult result;
  try {
    // Only a regular file is written: the window must not wait on a pipe
    // until someone reads it, nor write a picture into a device.
    result = SaveFile(path, EncodeForFileName(path, picture), TemporaryKind::kUnnamedWherePossible,
                      SaveTarget::kRegularFileOnly);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("Not enough memory to save the picture: ") + fileName +
           QStringLiteral(" is as it was");
  }
  switch (result.failure) {
    case SaveFailure::kNone:
      return {};
    case SaveFailure::kCannotCreate:
      return QStringLiteral("Cannot create file ") + fileName;
    case SaveFailure::kWriteFailed:
      return QStringLiteral("Stream write error");
  }
  return {};
}

bool SaveNewPictureFile(const QString& fileName, PictureFormat format, const Picture& picture) {
  const SaveResult result =
      SaveNewFile(QFile::encodeName(fileName).toStdString(), EncodePicture(format, picture));
  errno = result.error;
  return result.Ok();
}

}  // namespace lumigrab
