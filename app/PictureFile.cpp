#include "app/PictureFile.h"

#include <QSaveFile>

#include "picture/Bmp.h"

QString SavePictureFile(const QString& fileName, const Picture& picture) {
  const QString cannotCreate = QStringLiteral("Cannot create file ") + fileName;
  const QString writeError = QStringLiteral("Stream write error");
  const std::vector<uint8_t> bytes = EncodeBmp(picture);

  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return cannotCreate;
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
    file.cancelWriting();  // drops the temporary file; the target is untouched
    return writeError;
  }
  if (!file.commit()) {
    // Data that did not reach the disk is a write error; a temporary file that
    // cannot take the target's place means the target cannot be created.
    return file.error() == QFileDevice::WriteError ? writeError : cannotCreate;
  }
  return {};
}
