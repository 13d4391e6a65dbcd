// PNG output: read back by libpng's own reader (not our writer), it holds
// exactly the pixels the BMP holds; and the file name decides the format.
#include <png.h>

#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "calculator/ModelRegisters.h"
#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"
#include "image/FileFormat.h"
#include "image/LayerEncoding.h"
#include "image/Png.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

// The PNG's pixels as 0xRRGGBB, through libpng's reader; nothing when it
// refuses the file or finds another size.
std::optional<Picture> DecodeWithLibpng(const std::vector<uint8_t>& bytes) {
  png_image image{};
  // libpng's simplified reader wants the rest of the struct zeroed and the version set before the
  // first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  if (image.width != kPictureWidth || image.height != kPictureHeight) {
    // A successful begin leaves memory attached to the image. png_image_finish_read releases it,
    // and so does a failing call, but leaving between the two must free it by hand.
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  // The size follows from the width and height that begin read and from the format set above, so
  // this has to come after both: 240 * 128 * 3 = 92160 bytes. The row stride of 0 below means rows
  // without padding.
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Picture picture;
  const auto pixels = picture.Pixels();
  // Three bytes become one number, red on top: 0x12, 0x34, 0x56 give 0x123456.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return picture;
}

// Every channel different from the others and from pixel to pixel, so a
// swapped channel, a mirrored row or a shifted column shows.
Picture Colours() {
  // x stays below 240 and y below 128, so red and green each hold a coordinate whole; only blue
  // wraps. Pixel (100, 10) is 0x640A5E, its blue being 350 & 0xFF = 94.
  Picture picture;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      picture.At(x, y) = static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8 |
                         static_cast<uint32_t>((x * 3 + y * 5) & 0xFF);
  return picture;
}

TEST(Png, DecodesToTheBmpsPixels) {
  // Four different colours in the corners of a white picture: a flip in either direction moves
  // them.
  Picture corners;
  corners.At(0, 0) = 0x000000;
  corners.At(kPictureWidth - 1, 0) = 0x555555;
  corners.At(0, kPictureHeight - 1) = 0xAAAAAA;
  corners.At(kPictureWidth - 1, kPictureHeight - 1) = 0x123456;
  const struct {
    const char* name;
    Picture picture;
  } cases[] = {{"white", Picture()},
               {"every grey", AllGreys()},
               {"three-layer greys", NearestGreys(AllGreys(), 3)},
               {"colours", Colours()},
               {"corners", corners}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> png = EncodePng(c.picture);
    // Must stop the test here, because the signature check below takes the first eight bytes
    // without looking at the length.
    ASSERT_FALSE(png.empty()) << c.name;
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        << c.name;
    const std::optional<Picture> decoded = DecodeWithLibpng(png);
    ASSERT_TRUE(decoded) << c.name;
    // Comparing with the BMP alone would miss a mistake that both encoders share, so the source
    // picture is compared as well.
    EXPECT_EQ(*decoded, DecodeBmp(EncodeBmp(c.picture))) << c.name;
    EXPECT_EQ(*decoded, c.picture) << c.name;
  }
}

// The BMP is 54 + 720 * 128 = 92214 bytes whatever it shows, so the PNG has to stay below about 23
// kB.
TEST(Png, SmallerThanTheBmpForAScreen) {
  // A screen is mostly runs of a few greys: the reason to offer PNG at all.
  EXPECT_LT(EncodePng(NearestGreys(AllGreys(), 2)).size(), kBmpFileSize / 4);
}

TEST(FileFormat, TheSuffixDecides) {
  const struct {
    const char* name;
    PictureFormat format;
  } cases[] = {
      {"shot.png", PictureFormat::kPng},
      {"SHOT.PNG", PictureFormat::kPng},
      {"shot.Png", PictureFormat::kPng},
      {"/tmp/a.b/shot{}.png", PictureFormat::kPng},
      {".png", PictureFormat::kPng},
      {"shot.bmp", PictureFormat::kBmp},
      {"shot", PictureFormat::kBmp},
      {"png", PictureFormat::kBmp},
      {"shot.png.bmp", PictureFormat::kBmp},
      {"shot.png ", PictureFormat::kBmp},
      {"shotpng", PictureFormat::kBmp},
      {"pictures.png/shot", PictureFormat::kBmp},
      {"", PictureFormat::kBmp},
  };
  // Only the very end of the name counts, in upper or lower case and with its dot. A trailing
  // space, a further suffix or a .png in a folder's name leaves the picture a BMP, as does an
  // empty name.
  for (const auto& c : cases)
    EXPECT_EQ(FormatForFileName(c.name), c.format) << '"' << c.name << '"';

  const Picture picture = AllGreys();
  EXPECT_EQ(EncodeForFileName("a.png", picture), EncodePng(picture));
  EXPECT_EQ(EncodeForFileName("a.bmp", picture), EncodeBmp(picture));
  EXPECT_EQ(EncodeForFileName("a", picture), EncodeBmp(picture));
}

TEST(CaptureToPng, EachFileTakesTheFormatOfItsName) {
  TempFolder folder;
  ModelRegisters backend;
  // Both transfers are queued back to back before the capture starts, with different layer counts
  // so that the two files cannot be mistaken for each other.
  std::vector<uint8_t> transfers = EncodeTransfer(AllGreys(), 2);
  const std::vector<uint8_t> second = EncodeTransfer(AllGreys(), 3);
  transfers.insert(transfers.end(), second.begin(), second.end());
  backend.Calculator().Send(transfers);

  // The braces in the name give way to the picture's number, counted from 1.
  const CaptureCommand command = ParseCaptureCommand({"--count", "2", folder / "shot{}.png"});
  ASSERT_EQ(command.action, CaptureCommand::Action::kRun) << command.error;
  std::ostringstream log, saved;
  ASSERT_EQ(RunCaptureOn(command.options, backend, log, saved, [](int) {}), kCaptureDone)
      << log.str();
  // An empty optional never equals a picture, so a file that libpng refuses fails the comparison
  // instead of being dereferenced.
  EXPECT_EQ(DecodeWithLibpng(ReadBytes(folder / "shot1.png")), NearestGreys(AllGreys(), 2));
  EXPECT_EQ(DecodeWithLibpng(ReadBytes(folder / "shot2.png")), NearestGreys(AllGreys(), 3));
  EXPECT_EQ(ReadBytes(folder / "shot2.png"), EncodePng(NearestGreys(AllGreys(), 3)));
}

}  // namespace

}  // namespace lumigrab
