#include "app/PictureFile.h"

#include <QFile>

#include "files/SaveFile.h"
#include "image/Bmp.h"

namespace lumigrab {

QString SavePictureFile(const QString& fileName, const Picture& picture) {
  // Only a regular file is written: the window must not wait on a pipe
  // until someone reads it, nor write a picture into a device.
  const SaveResult result = SaveFile(QFile::encodeName(fileName).toStdString(), EncodeBmp(picture),
                                     TemporaryKind::kUnnamedWherePossible,
                                     SaveTarget::kRegularFileOnly);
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

}  // namespace lumigrab
