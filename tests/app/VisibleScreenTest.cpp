// A calculator whose display is smaller than the 240 x 128 buffer (a TI-89's
// 160 x 100, a TI-84 Plus's 96 x 64): the window shows it in the middle of
// the picture area, framed on a neutral ground, at every zoom, and "Save...",
// Ctrl+C and a drag hold just that screen; the next grey transfer fills the
// area again. A larger screen (320 x 240) grows the window to show all of it.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app/Image.h"
#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "image/PictureRegion.h"
#include "tests/support/FixedScreenLink.h"
#include "transfer/ScreenRequest.h"
#include "tests/app/ContextMenuTest.h"
#include "tests/app/RecordedDrag.h"
#include "tests/support/TestPictures.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

constexpr int kSmallWidth = 160;
constexpr int kSmallHeight = 100;
// 54 bytes of headers, then 100 rows of 160 pixels at 3 bytes (480, already
// a multiple of 4).
constexpr qint64 kSmallBmpSize = 54 + 480 * 100;
constexpr qint64 kWholeBmpSize = 92214;

// What a window holds after a TI-89 answered with `screen`: its top-left
// 160 x 100 as one layer.
Picture ShownSmall(const Picture& screen) {
  const Picture oneLayer = NearestGreys(screen, 1);
  Picture picture(kSmallWidth, kSmallHeight);
  for (int y = 0; y < kSmallHeight; ++y)
    for (int x = 0; x < kSmallWidth; ++x) picture.At(x, y) = oneLayer.At(x, y);
  return picture;
}

// image is picture, each pixel a block of scale x scale.
void ExpectVisiblePart(const QImage& given, const Picture& picture, int scale) {
  const QImage image = given.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(image.size(), QSize(picture.Width() * scale, picture.Height() * scale));
  int wrong = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != picture.At(x / scale, y / scale)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

// The picture area of form, grabbed, shows `shown` in the middle at zoom,
// one frame pixel around it, and the neutral ground beyond.
void ExpectCentred(TMainForm& form, const Picture& shown, int zoom) {
  const QImage grabbed = form.Image->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QSize area(kPictureWidth * zoom, kPictureHeight * zoom);
  ASSERT_EQ(grabbed.size(), area);
  const QRect screen((area.width() - shown.Width() * zoom) / 2, (area.height() - shown.Height() * zoom) / 2,
                     shown.Width() * zoom, shown.Height() * zoom);
  EXPECT_EQ(form.Image->ScreenRect(), screen);
  ExpectVisiblePart(grabbed.copy(screen), shown, zoom);
  const QRect frame = screen.adjusted(-1, -1, 1, 1);
  int wrongFrame = 0, wrongGround = 0;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      if (screen.contains(x, y)) continue;
      const uint32_t pixel = grabbed.pixel(x, y) & 0xFFFFFF;
      if (frame.contains(x, y)) {
        wrongFrame += pixel != kScreenFrame;
      } else {
        wrongGround += pixel != kAroundScreen;
      }
    }
  EXPECT_EQ(wrongFrame, 0);
  EXPECT_EQ(wrongGround, 0);
}

class VisibleScreenTest : public WindowTest {
 protected:
  // A shown, active window that asked the calculator model, playing a TI-89
  // whose whole buffer is drawn on, for its screen with F5.
  std::unique_ptr<TMainForm> FormShowingATi89Screen() {
    ti89.Responder().SetScreen(screen);
    auto form = MakeForm(LinkOn(ti89));
    form->Model = CalculatorModel::kTi89;
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    GetScreen(*form);
    EXPECT_EQ(ti89.Responder().ScreensAcknowledged(), 1);
    return form;
  }

  // "Save..." with path typed into the dialog; the file's bytes.
  QByteArray Save(TMainForm& form, const QString& name) {
    const QString path = saveDir.filePath(name);
    WhenShown typeName([&] { return form.SaveDialog; },
                       [&](QWidget*) {
                         form.SaveDialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
                         static_cast<QDialog*>(form.SaveDialog)->accept();
                       });
    form.SaveBtn->click();
    EXPECT_TRUE(typeName.Answered());
    // The keys go to the window again once the dialog has gone, as a desktop
    // hands the activation back; the offscreen platform leaves it with the
    // hidden dialog when that was made after the window was shown.
    QApplication::setActiveWindow(&form);
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }

  // Drawn over the whole buffer, the part a TI-89 does not show included.
  const Picture screen = SampleScreens().at(0).picture;
  ModelRegisters ti89{CalculatorModel::kTi89};
};

TEST_F(VisibleScreenTest, TheDisplaySitsInTheMiddleFramedOnANeutralGround) {
  const auto form = FormShowingATi89Screen();
  EXPECT_EQ(form->Image->ToPicture(), ShownSmall(screen));
  EXPECT_EQ(form->StatusText(), kRequestingText + kDoneSuffix);
  ExpectCentred(*form, ShownSmall(screen), 1);
  EXPECT_EQ(form->Image->ScreenRect(), QRect(40, 14, 160, 100));
  form->SetZoom(2);
  ExpectCentred(*form, ShownSmall(screen), 2);
  form->SetZoom(1);

  // Nothing reaches the part past the display until the picture is cleared.
  form->SetPixel(kSmallWidth, 0, 0x000000);
  form->SetPixel(0, kSmallHeight, 0x000000);
  form->SetPixel(kSmallWidth - 1, kSmallHeight - 1, 0x555555);
  Picture expected = ShownSmall(screen);
  expected.At(kSmallWidth - 1, kSmallHeight - 1) = 0x555555;
  EXPECT_EQ(form->Image->ToPicture(), expected);

  form->ClearPicture();
  EXPECT_EQ(form->Image->ToPicture(), Picture());
  form->SetPixel(kPictureWidth - 1, kPictureHeight - 1, 0x000000);
  EXPECT_EQ(form->Image->ToPicture().At(kPictureWidth - 1, kPictureHeight - 1), 0x000000U);
  // A 240 x 128 picture fills the area from its top-left corner, unframed.
  EXPECT_EQ(form->Image->ScreenRect(), QRect(0, 0, kPictureWidth, kPictureHeight));
  ExpectVisiblePart(form->Image->grab().toImage(), form->Image->ToPicture(), 1);
}

// A TI-84 Plus's 96 x 64 in the middle, at 1x and 3x; saved, it is the
// screen alone.
TEST_F(VisibleScreenTest, ATi84PlusScreenIsCentredAndSavedAlone) {
  Screen mono{96, 64, PixelFormat::kMono1, std::vector<uint8_t>(12 * 64)};
  Picture expected(96, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      const bool black = (x / 3 + y) % 2 == 0;
      if (black) mono.bytes[y * 12 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      expected.At(x, y) = black ? 0x000000 : 0xFFFFFF;
    }
  FixedScreenLink source(mono);
  auto form = MakeForm();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  ASSERT_EQ(ShowRequestedScreen(*form, source.session, source, CalculatorModel::kTi84Plus), "");
  ASSERT_EQ(form->Image->ToPicture(), expected);
  for (int zoom : {1, 3}) {
    SCOPED_TRACE(zoom);
    form->SetZoom(zoom);
    ExpectCentred(*form, expected, zoom);
  }
  EXPECT_EQ(form->Image->ScreenRect(), QRect(216, 96, 288, 192));
  const QByteArray saved = Save(*form, "ti84.bmp");
  // 54 bytes of headers, 64 rows of 96 pixels at 3 bytes (288, a multiple of 4).
  EXPECT_EQ(saved.size(), 54 + 288 * 64);
  ExpectVisiblePart(QImage::fromData(saved, "BMP"), expected, 1);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
}

TEST_F(VisibleScreenTest, SaveCopyAndDragHoldTheVisibleScreen) {
  const auto form = FormShowingATi89Screen();
  const Picture shown = form->Image->ToPicture();

  const QByteArray saved = Save(*form, "small.bmp");
  EXPECT_EQ(saved.size(), kSmallBmpSize);
  ExpectVisiblePart(QImage::fromData(saved, "BMP"), shown, 1);

  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    CopySizeEntry(*form, QStringLiteral("%1\u00D7").arg(scale))->trigger();
    QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied != nullptr && copied->hasImage());
    ExpectVisiblePart(QGuiApplication::clipboard()->image(), shown, scale);
  }

  // A drag at the 2x copy size: the file and the image both 320 x 200.
  const auto dragged = DragThePicture(*form);
  ASSERT_EQ(dragged.size(), 1U);
  ExpectVisiblePart(qvariant_cast<QImage>(dragged[0]->imageData()), shown, 2);
  ASSERT_EQ(dragged[0]->urls().size(), 1);
  ExpectVisiblePart(QImage(dragged[0]->urls()[0].toLocalFile(), "PNG"), shown, 2);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
}

// A grey transfer is always the whole 240 x 128, whatever was shown before it.
TEST_F(VisibleScreenTest, AGreyTransferAfterwardsIsWholeAgain) {
  const auto form = FormShowingATi89Screen();
  const DemoPicture sample = SampleScreens().at(2);
  ti89.Calculator().Send(EncodeTransfer(sample.picture, sample.layerCount));

  const Picture expected = NearestGreys(sample.picture, sample.layerCount);
  QElapsedTimer clock;
  clock.start();
  while ((ti89.Calculator().Busy() || form->Image->ToPicture() != expected ||
          form->StatusText() != kWaitingText) &&
         clock.elapsed() < 60000)
    QTest::qWait(20);
  ASSERT_EQ(form->Image->ToPicture(), expected);

  const QByteArray saved = Save(*form, "whole.bmp");
  EXPECT_EQ(saved.size(), kWholeBmpSize);
  ExpectVisiblePart(QImage::fromData(saved, "BMP"), expected, 1);
}

TEST_F(VisibleScreenTest, ALargerScreenGrowsTheWindowAndAGreyTransferShrinksItAgain) {
  auto form = MakeForm();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  const QSize drawn = form->size();
  // 320 x 240 in sixteen greys, one level a column of 20 pixels.
  Screen large{320, 240, PixelFormat::kGrey4, std::vector<uint8_t>(160 * 240)};
  Picture expected(320, 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      large.bytes[y * 160 + x / 2] |= x % 2 == 0 ? (x / 20) << 4 : x / 20;
      expected.At(x, y) = 0x111111u * (x / 20);
    }
  FixedScreenLink source(large);
  ASSERT_EQ(ShowRequestedScreen(*form, source.session, source, CalculatorModel::kAuto), "");
  EXPECT_EQ(form->Image->ToPicture(), expected);
  EXPECT_EQ(form->size(), drawn + QSize(80, 112));
  EXPECT_EQ(form->Image->geometry(), QRect(0, 0, 320, 240));
  EXPECT_EQ(form->SaveBtn->y(), 136 + 112);
  ExpectVisiblePart(form->Image->grab().toImage(), expected, 1);
  const QByteArray saved = Save(*form, "large.bmp");
  EXPECT_EQ(saved.size(), 54 + 960 * 240);
  ExpectVisiblePart(QImage::fromData(saved, "BMP"), expected, 1);
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  ExpectVisiblePart(QGuiApplication::clipboard()->image(), expected, 1);

  // A grey transfer is 240 x 128 again, and so is the window.
  form->ClearPicture();
  EXPECT_EQ(form->size(), drawn);
  EXPECT_EQ(form->Image->geometry(), QRect(0, 0, kPictureWidth, kPictureHeight));
  EXPECT_EQ(form->SaveBtn->y(), 136);
  EXPECT_EQ(form->Image->ToPicture(), Picture());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
}

}  // namespace

}  // namespace lumigrab
