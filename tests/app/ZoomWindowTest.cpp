// View -> 1x to 4x: the window grows to hold the picture drawn with each
// pixel a sharp block, the controls keep their places below it, and the
// choice outlives the window in the settings file under a key of its own.
#include <QAction>
#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "app/Image.h"
#include "settings/SettingsFile.h"
#include "tests/support/TestPictures.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

// Every pixel of image is picture's pixel at (x / scale, y / scale); the
// count of those that are not.
int WrongBlocks(const QImage& given, const Picture& picture, int scale) {
  const QImage image = given.convertToFormat(QImage::Format_RGB32);
  if (image.size() != QSize(picture.Width() * scale, picture.Height() * scale)) return -1;
  int wrong = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != picture.At(x / scale, y / scale)) ++wrong;
  return wrong;
}

class ZoomWindowTest : public WindowTest {
 protected:
  static QAction* ZoomAction(TMainForm& form, int zoom) {
    return form.findChild<QAction*>(QStringLiteral("zoom%1").arg(zoom));
  }
};

TEST_F(ZoomWindowTest, EachZoomGrowsTheWindowAndDrawsEveryPixelAsASharpBlock) {
  const auto form = ActiveFormShowingAllGreys();
  const Picture shown = form->Image->ToPicture();
  for (int zoom : {2, 4, 3, 1}) {
    SCOPED_TRACE(zoom);
    QTest::keyClick(form.get(), static_cast<Qt::Key>(Qt::Key_0 + zoom), Qt::ControlModifier);
    ASSERT_TRUE(ZoomAction(*form, zoom)->isChecked());
    for (int other = 1; other <= 4; ++other)
      EXPECT_EQ(ZoomAction(*form, other)->isChecked(), other == zoom) << "one at a time";

    const int below = 128 * (zoom - 1);
    EXPECT_EQ(form->Image->geometry(), QRect(0, 0, 240 * zoom, 128 * zoom));
    EXPECT_EQ(form->SaveBtn->geometry(), QRect(5, 136 + below, 65, 21));
    EXPECT_EQ(form->CancelBtn->geometry(), QRect(87, 136 + below, 65, 21));
    EXPECT_EQ(form->ComboBox->geometry(), QRect(168, 136 + below, 65, 21));
    EXPECT_EQ(form->StatusBar->geometry(), QRect(0, 164 + below, 240 * zoom, 19));
    EXPECT_EQ(form->ClientArea->size(), QSize(240 * zoom, 183 + below));
    EXPECT_EQ(form->size(), QSize(240 * zoom, 183 + below + form->MenuBar->height()));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the border stays fixed";
    EXPECT_EQ(WrongBlocks(form->Image->grab().toImage(), shown, zoom), 0);
    // What is saved and copied is the screen at its own size.
    EXPECT_EQ(form->Image->ToPicture(), shown);
  }
}

// A screen larger than a TI-92's, zoomed: the window holds all of it.
TEST_F(ZoomWindowTest, ALargerScreenIsZoomedWhole) {
  const auto form = MakeForm();
  Picture large(320, 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) large.At(x, y) = 0x111111u * ((x + y) % 16);
  ZoomAction(*form, 2)->trigger();
  form->ShowPicture(large);
  EXPECT_EQ(form->Image->geometry(), QRect(0, 0, 640, 480));
  EXPECT_EQ(form->SaveBtn->y(), 136 + 480 - 128);
  EXPECT_EQ(WrongBlocks(form->Image->grab().toImage(), large, 2), 0);
  form->ClearPicture();
  EXPECT_EQ(form->Image->geometry(), QRect(0, 0, 480, 256));
}

TEST_F(ZoomWindowTest, TheZoomIsKeptInTheSettingsBesideThePort) {
  {
    const auto form = MakeForm();
    EXPECT_TRUE(ZoomAction(*form, 1)->isChecked()) << "no file: 1x";
    EXPECT_EQ(form->ClientArea->size(), QSize(240, 183));
    ZoomAction(*form, 3)->trigger();
    ASSERT_TRUE(form->close());
  }
  EXPECT_EQ(LoadZoom(), 3);
  EXPECT_EQ(LoadPortNumber(), 1);
  {
    const auto form = MakeForm();
    EXPECT_TRUE(ZoomAction(*form, 3)->isChecked());
    EXPECT_EQ(form->Image->size(), QSize(720, 384));
    ZoomAction(*form, 1)->trigger();
    ASSERT_TRUE(form->close());
  }
  EXPECT_EQ(LoadZoom(), 1);

  // A value that is not 1 to 4 reads as 1, and a window that never changed
  // its zoom leaves the file's value as it was.
  for (const char* value : {"0", "5", "two", ""}) {
    SCOPED_TRACE(value);
    const QByteArray text = QByteArray("[Settings]\nLPT=2\nZoom=") + value + "\n";
    WriteSettings(text);
    const auto form = MakeForm();
    EXPECT_TRUE(ZoomAction(*form, 1)->isChecked());
    EXPECT_EQ(form->Image->size(), QSize(240, 128));
    ASSERT_TRUE(form->close());
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
}

}  // namespace

}  // namespace lumigrab
