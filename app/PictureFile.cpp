#include "app/PictureFile.h"

#include <QFile>

#include "picture/Bmp.h"
#include "picture/SaveFile.h"

QString SavePictureFile(const QString& fileName, const Picture& picture) {
  const SaveResult result =
      SaveFile(QFile::encodeName(fileName).toStdString(), EncodeBmp(picture));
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
