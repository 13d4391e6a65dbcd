// Dragging the picture out of the window: the drop target (a file manager, a
// chat window, an image editor) receives it as a PNG file, and as image data
// for targets that take no files.
#pragma once

#include <functional>
#include <memory>

#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QTemporaryDir>

#include "image/Picture.h"

namespace lumigrab {

class CopySize;
class TImage;

// The PNG file behind a drag: writes picture as PNG, each pixel a block of
// scale x scale, to filePath and returns the data to drag, or nothing when the
// file cannot be written.
std::unique_ptr<QMimeData> PictureMimeData(const Picture& picture, const QString& filePath,
                                           int scale = 1);

class PictureDrag : public QObject {
 public:
  // Lives as a child of image and watches its mouse; the picture goes out at
  // the size chosen in size.
  PictureDrag(TImage& image, const CopySize& size);

  // Carries the data out of the window. Qt's drag and drop unless replaced
  // (tests put a recorder here, as a real drag waits for a drop).
  std::function<void(std::unique_ptr<QMimeData>)> RunDrag;

  // Tells the user that a drag could not start for want of memory.
  std::function<void(const QString&)> ShowError;

  // The folder the dragged files are written to; it goes when the window does.
  QString Folder() const { return folder_.path(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartDrag();

  TImage& image_;
  const CopySize& size_;
  QTemporaryDir folder_;
  QPoint pressedAt_;
  bool pressed_ = false;
};

}  // namespace lumigrab
