// Dragging the picture out: a left-button drag past the platform's distance
// hands out a PNG file (and the image itself) that decode to the picture;
// clicks, small wobbles and other buttons drag nothing.
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

#include "app/Image.h"
#include "app/PictureDrag.h"
#include "tests/support/TestPictures.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

// Decodes with Qt's own PNG reader and gives back 24-bit colours. A missing or undecodable file
// yields a null image of size 0x0, so it fails the size check and comes back all black, which
// matches neither the greys nor the white picture expected below.
Picture ReadWithQt(const QString& path) {
  const QImage image = QImage(path, "PNG").convertToFormat(QImage::Format_RGB32);
  Picture picture;
  picture.Fill(0);
  if (image.size() != QSize(kPictureWidth, kPictureHeight)) return picture;
  // pixel() returns 0xFFRRGGBB for this format; the mask drops the alpha byte, so 0xFF4B4B4B
  // becomes 0x4B4B4B and compares equal to a Picture value.
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) picture.At(x, y) = image.pixel(x, y) & 0xFFFFFF;
  return picture;
}

// Delivers the event synchronously, so its effects can be checked on return. `button` is the one
// that changed, NoButton for a move; `held` is the state after the event, so a press includes its
// button and a release does not.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class PictureDragTest : public WindowTest {
 protected:
  // The window's drag, recording what it would carry instead of waiting for a drop.
  PictureDrag* RecordingDrag(TMainForm& form) {
    PictureDrag* found = nullptr;
    for (QObject* child : form.Image->children())
      if (auto* drag = dynamic_cast<PictureDrag*>(child)) found = drag;
    // Not an ASSERT, because those need a function returning void; the caller gets null and has to
    // check before using it.
    EXPECT_NE(found, nullptr);
    if (found)
      found->RunDrag = [this](std::unique_ptr<QMimeData> data) {
        dragged.push_back(std::move(data));
      };
    return found;
  }

  // One entry per drag started, oldest first. The fixture owns the data, so it can be examined
  // after the gesture is over.
  std::vector<std::unique_ptr<QMimeData>> dragged;
};

TEST_F(PictureDragTest, MimeDataIsAPngFileOfThePicture) {
  const Picture picture = AllGreys();
  const QString path = saveDir.filePath(QStringLiteral("out.png"));
  const std::unique_ptr<QMimeData> data = PictureMimeData(picture, path);
  ASSERT_TRUE(data);
  ASSERT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
  EXPECT_EQ(ReadWithQt(path), picture);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(data->data(QStringLiteral("image/png")), file.readAll());
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  // Picture values carry no alpha, so the opaque 0xFF byte is added before comparing.
  EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32).pixel(5, 3), 0xFF000000 | picture.At(5, 3));

  EXPECT_FALSE(PictureMimeData(picture, saveDir.filePath(QStringLiteral("missing/out.png"))))
      << "a file that cannot be written is no drag";
}

TEST_F(PictureDragTest, OnlyALeftButtonDragStartsOne) {
  // One pixel past the threshold: with a distance of 10, far is 11. The wobble row moves 1 and
  // then 2 pixels, so it relies on the distance being larger than 2.
  const int far = QApplication::startDragDistance() + 1;
  const struct {
    const char* name;
    Qt::MouseButton button;
    QPoint moveBy;
    bool drags;
  } gestures[] = {
      {"left, far to the right", Qt::LeftButton, {far, 0}, true},
      {"left, far up and left", Qt::LeftButton, {-far, -far}, true},
      {"left, a wobble", Qt::LeftButton, {1, 0}, false},
      {"left, no move", Qt::LeftButton, {0, 0}, false},
      {"right, far", Qt::RightButton, {far, 0}, false},
      {"middle, far", Qt::MiddleButton, {far, 0}, false},
  };
  const auto form = MakeForm();
  RecordingDrag(*form);
  const QPoint start(120, 64);
  for (const auto& g : gestures) {
    dragged.clear();
    SendMouse(form->Image, QEvent::MouseButtonPress, start, g.button, g.button);
    SendMouse(form->Image, QEvent::MouseMove, start + g.moveBy, Qt::NoButton, g.button);
    // A second move, twice as far with the button still down, must not start another drag: the
    // count below has to be exactly 1.
    SendMouse(form->Image, QEvent::MouseMove, start + 2 * g.moveBy, Qt::NoButton, g.button);
    SendMouse(form->Image, QEvent::MouseButtonRelease, start + 2 * g.moveBy, g.button, {});
    EXPECT_EQ(dragged.size(), g.drags ? 1u : 0u) << g.name;
  }

  // A move with no button held after the press was released drags nothing either.
  dragged.clear();
  SendMouse(form->Image, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  SendMouse(form->Image, QEvent::MouseButtonRelease, start, Qt::LeftButton, {});
  SendMouse(form->Image, QEvent::MouseMove, start + QPoint(far, far), Qt::NoButton, {});
  EXPECT_TRUE(dragged.empty());
}

TEST_F(PictureDragTest, EachDragGivesItsOwnFileOfWhatIsShown) {
  const auto form = MakeForm();
  PictureDrag* drag = RecordingDrag(*form);
  ASSERT_NE(drag, nullptr);
  const int far = QApplication::startDragDistance() + 1;
  const QPoint start(10, 10);
  auto dragOnce = [&] {
    SendMouse(form->Image, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    SendMouse(form->Image, QEvent::MouseMove, start + QPoint(far, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(form->Image, QEvent::MouseButtonRelease, start + QPoint(far, 0), Qt::LeftButton, {});
  };

  dragOnce();
  const Picture greys = AllGreys();
  // Repaints between the two drags, so the files must differ in content as well as in name.
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) form->SetPixel(x, y, greys.At(x, y));
  dragOnce();

  ASSERT_EQ(dragged.size(), 2u);
  // value(0) gives an empty URL when the list is empty, so a drag without a file fails the checks
  // below instead of indexing out of range.
  const QString first = dragged[0]->urls().value(0).toLocalFile();
  const QString second = dragged[1]->urls().value(0).toLocalFile();
  EXPECT_NE(first, second);
  for (const QString& path : {first, second}) {
    EXPECT_TRUE(path.startsWith(drag->Folder())) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png"))) << path.toStdString();
  }
  // Read only after the second drag, which shows that the later drag left the earlier file alone.
  EXPECT_EQ(ReadWithQt(first), Picture()) << "the white picture at the time of the first drag";
  EXPECT_EQ(ReadWithQt(second), greys);
  EXPECT_EQ(form->Image->ToPicture(), greys) << "dragging leaves the picture as it is";
}

}  // namespace

}  // namespace lumigrab
