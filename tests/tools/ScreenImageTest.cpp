// Reading picture files as calculator screens: exact at 240 x 128, scaled to
// fit and centred on white otherwise, transparency shown as white.
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tools/virtual_calculator/ScreenImage.h"

namespace lumigrab {

namespace {

TEST(ScreenImage, ReadsAScreenSizedPictureExactly) {
  TempFolder folder;
  ASSERT_TRUE(ToQImage(AllGreys()).save(QString::fromStdString(folder / "screen.png")));
  ASSERT_TRUE(ToQImage(AllGreys()).save(QString::fromStdString(folder / "screen.bmp")));
  WriteText(folder / "screen.pgm", Pgm(AllGreys()));
  for (const char* name : {"screen.png", "screen.bmp", "screen.pgm"}) {
    std::string error;
    const auto picture = LoadScreenImage(folder / name, error);
    ASSERT_TRUE(picture) << name << ": " << error;
    EXPECT_EQ(*picture, AllGreys()) << name;
  }
}

TEST(ScreenImage, ScalesOtherSizesToFitAndCentresThemOnWhite) {
  TempFolder folder;
  QImage wide(480, 128, QImage::Format_RGB32);  // twice as wide: 240 x 64 on screen
  wide.fill(Qt::black);
  ASSERT_TRUE(wide.save(QString::fromStdString(folder / "wide.png")));
  QImage small(24, 64, QImage::Format_RGB32);  // scaled up to 48 x 128
  small.fill(Qt::black);
  ASSERT_TRUE(small.save(QString::fromStdString(folder / "small.png")));

  std::string error;
  const auto fromWide = LoadScreenImage(folder / "wide.png", error);
  ASSERT_TRUE(fromWide) << error;
  EXPECT_EQ(fromWide->At(0, 31), kWhite);
  EXPECT_EQ(fromWide->At(0, 32), 0x000000u);
  EXPECT_EQ(fromWide->At(239, 95), 0x000000u);
  EXPECT_EQ(fromWide->At(239, 96), kWhite);

  const auto fromSmall = LoadScreenImage(folder / "small.png", error);
  ASSERT_TRUE(fromSmall) << error;
  EXPECT_EQ(fromSmall->At(95, 0), kWhite);
  EXPECT_EQ(fromSmall->At(96, 0), 0x000000u);
  EXPECT_EQ(fromSmall->At(143, 127), 0x000000u);
  EXPECT_EQ(fromSmall->At(144, 127), kWhite);
}

TEST(ScreenImage, ShowsTransparentPartsAsWhite) {
  TempFolder folder;
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
  image.fill(QColor(0, 0, 0, 0));
  image.setPixel(1, 0, qRgba(0, 0, 0, 255));
  image.setPixel(2, 0, qRgba(0, 0, 0, 128));
  ASSERT_TRUE(image.save(QString::fromStdString(folder / "clear.png")));
  std::string error;
  const auto picture = LoadScreenImage(folder / "clear.png", error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->At(0, 0), kWhite);
  EXPECT_EQ(picture->At(1, 0), 0x000000u);
  EXPECT_EQ(picture->At(2, 0), 0x7F7F7Fu);
}

TEST(ScreenImage, SaysWhenAFileIsNoPicture) {
  TempFolder folder;
  WriteText(folder / "notes.png", "no picture here");
  for (const std::string& path : {folder / "notes.png", folder / "missing.png"}) {
    std::string error;
    EXPECT_FALSE(LoadScreenImage(path, error));
    EXPECT_EQ(error.rfind("cannot read the picture " + path + ": ", 0), 0u) << error;
  }
}

}  // namespace

}  // namespace lumigrab
