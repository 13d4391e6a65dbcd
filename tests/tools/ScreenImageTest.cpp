// Reading picture files as calculator screens: exact at 240 x 128, scaled to
// fit and centred on white otherwise, transparency shown as white.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>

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

// A PNG file that claims to be width x height pixels: its signature and
// header, then no pixels. Enough for the header to be read, not to be
// decoded, which a bound on the size must not need.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  const auto crc = [](const std::string& bytes) {
    uint32_t sum = 0xFFFFFFFFu;
    for (const char c : bytes) {
      sum ^= static_cast<uint8_t>(c);
      for (int bit = 0; bit < 8; ++bit) sum = (sum >> 1) ^ (0xEDB88320u & (0u - (sum & 1u)));
    }
    return ~sum;
  };
  const auto big = [](uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                       static_cast<char>(value >> 8), static_cast<char>(value)};
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    return big(static_cast<uint32_t>(data.size())) + type + data + big(crc(type + data));
  };
  const std::string header = big(width) + big(height) + std::string{8, 2, 0, 0, 0};  // 8-bit RGB
  // The reader stops at the first data chunk's start: an empty stream does.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
         chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

// What cannot be a picture is said to be at once: a folder, a pipe (which
// would otherwise hold the program until something writes to it), a
// device, and a picture too large to decode, told from its header.
TEST(ScreenImage, RefusesWhatIsNoPictureFileAtOnce) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "pictures");
  ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  WriteText(folder / "huge.png", PngHeaderOnly(20000, 20000));
  WriteText(folder / "large.png", PngHeaderOnly(8193, 4096));
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {folder / "pictures", "it is a folder"},
      {folder / "pipe.png", "it is not a regular file"},
      {"/dev/null", "it is not a regular file"},
      {folder / "missing.png", "No such file or directory"},
      {folder / "huge.png", "it is too large, 20000 x 20000 pixels, where at most 33554432 are read"},
      {folder / "large.png", "it is too large, 8193 x 4096 pixels, where at most 33554432 are read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The pipe is read on another thread, so that a reader that blocks on it
    // fails the test instead of holding it; the bound is generous.
    std::string error;
    auto reading = std::async(std::launch::async, [&] { return LoadScreenImage(c.path, error).has_value(); });
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);  // lets a blocked reader go
      ADD_FAILURE() << "the reading waited on " << c.path;
      reading.wait();
      if (writer >= 0) ::close(writer);
      continue;
    }
    EXPECT_FALSE(reading.get());
    EXPECT_EQ(error, "cannot read the picture " + c.path + ": " + c.why);
  }
}

}  // namespace

}  // namespace lumigrab