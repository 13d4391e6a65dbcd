#include "app/PictureDrag.h"

#include <QApplication>
#include <QDateTime>
#include <QDrag>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>

#include "app/CopySize.h"
#include "app/Image.h"
#include "app/MemoryShort.h"
#include "app/PictureImage.h"
#include "files/SaveFile.h"
#include "image/Png.h"

namespace lumigrab {

namespace {

// The drag image under the pointer: the picture at half size, so it does
// not hide the place the user is dropping onto.
constexpr int kDragImageScale = 2;

}  // namespace

std::unique_ptr<QMimeData> PictureMimeData(const Picture& picture, const QString& filePath,
                                           int scale) {
  const std::vector<uint8_t> png = EncodePng(picture, scale);
  if (png.empty() || !WriteFileAtomically(QFile::encodeName(filePath).toStdString(), png).empty())
    return nullptr;
  auto data = std::make_unique<QMimeData>();
  data->setUrls({QUrl::fromLocalFile(filePath)});
  const auto size = static_cast<qsizetype>(png.size());
  data->setData(QStringLiteral("image/png"),
                QByteArray(reinterpret_cast<const char*>(png.data()), size));
  data->setImageData(PictureToImage(picture, scale));
  return data;
}

PictureDrag::PictureDrag(TImage& image, const CopySize& size)
    : QObject(&image), image_(image), size_(size) {
  RunDrag = [this](std::unique_ptr<QMimeData> data) {
    auto* drag = new QDrag(&image_);
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    // At the screen's size, whatever the copy size: the data's own size
    // divided by it.
    const QSize shown = picture.size() / (size_.Scale() * kDragImageScale);
    drag->setPixmap(QPixmap::fromImage(picture.scaled(shown,
                                                      Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation)));
    drag->setHotSpot(pressedAt_ / kDragImageScale);
    drag->setMimeData(data.release());  // the drag owns it from here
    drag->exec(Qt::CopyAction);
    drag->deleteLater();
  };
  image.installEventFilter(this);
}

bool PictureDrag::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      pressed_ = mouse->button() == Qt::LeftButton;
      pressedAt_ = mouse->position().toPoint();
      break;
    }
    case QEvent::MouseButtonRelease:
      pressed_ = false;
      break;
    case QEvent::MouseMove: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A click that wobbles a little is still a click, not a drag.
      if (pressed_ && (mouse->buttons() & Qt::LeftButton) &&
          (mouse->position().toPoint() - pressedAt_).manhattanLength() >=
              QApplication::startDragDistance()) {
        pressed_ = false;
        StartDrag();
      }
      break;
    }
    default:
      break;
  }
  return false;
}

void PictureDrag::StartDrag() {
  if (!folder_.isValid()) return;
  // A name of its own for each drag, so that dropping twice into one folder
  // gives two files instead of a question about replacing the first.
  const QString stem = QStringLiteral("lumigrab-") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString path = folder_.filePath(stem + QStringLiteral(".png"));
  for (int more = 2; QFile::exists(path); ++more)
    path = folder_.filePath(stem + QStringLiteral("-%1.png").arg(more));
  std::unique_ptr<QMimeData> data;
  if (!RunWithinMemory(ShowError, QStringLiteral("drag the picture"),
                       [&] { data = PictureMimeData(image_.ToPicture(), path, size_.Scale()); }))
    return;
  if (data) RunDrag(std::move(data));
}

}  // namespace lumigrab
