/*
 * Checks that a picture encoded at a scale comes out that many times wider and higher, with one
 * square block for each source pixel. A test encodes a picture as BMP or PNG, turns the bytes back
 * into pixels with the small readers here and compares them with the source. ReadBmp picks the
 * header apart itself and ReadPng goes through libpng; both give rows from the top in 0xRRGGBB, so
 * one comparison serves both formats.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "tests/support/BmpReadBack.h"
#include "image/FileFormat.h"
#include "tests/support/TestPictures.h"

namespace lumigrab {

namespace {

uint32_t Field(const std::vector<uint8_t>& bytes, size_t at) {
  // Little-endian, as BMP headers are. The top byte is widened first because shifting a promoted
  // int by 24 could reach its sign bit.
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (uint32_t{bytes[at + 3]} << 24);
}

uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

// A picture with a different colour at every pixel of a corner, so a block
// taken from the wrong source pixel shows.
Picture Varied() {
  Picture picture = AllGreys();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) picture.At(x, y) = 0x10000u * (x * 30) + 0x100u * (y * 30) + x + y;
  // The corner opposite the varied one, so that a last row or column lost in enlarging shows too.
  picture.At(239, 127) = 0x123456;
  return picture;
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // row by row from the top
};

Decoded ReadBmp(const std::vector<uint8_t>& bmp) {
  Decoded d{static_cast<int>(Field(bmp, 18)), static_cast<int>(Field(bmp, 22)), {}};
  // BMP rows are padded to a multiple of 4 bytes: a width of 3 takes 9 bytes of pixels and 12 in
  // the file.
  const size_t rowSize = (static_cast<size_t>(d.width) * 3 + 3) / 4 * 4;
  for (int y = 0; y < d.height; ++y) {
    // Rows are stored bottom first, so the top row, y = 0, is the last one in the file.
    const uint8_t* row = &bmp[Field(bmp, 10) + (d.height - 1 - y) * rowSize];
    for (int x = 0; x < d.width; ++x)
      d.pixels.push_back(row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16));
  }
  return d;
}

Decoded ReadPng(const std::vector<uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // A failed read gives a width of 0, which the size check in ExpectEnlarged then reports.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  Decoded d{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) d.pixels.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
  return d;
}

void ExpectEnlarged(const Decoded& d, const Picture& picture, int scale) {
  ASSERT_EQ(d.width, kPictureWidth * scale);
  ASSERT_EQ(d.height, kPictureHeight * scale);
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      ASSERT_EQ(d.pixels[static_cast<size_t>(y) * d.width + x], picture.At(x / scale, y / scale))
          << "at " << x << "," << y << " scale " << scale;
}

TEST(Enlargement, EveryFormatShowsEachPixelAsAScaleByScaleBlock) {
  const Picture picture = Varied();
  for (const int scale : {1, 2, 3, 4, 8}) {
    const std::vector<uint8_t> bmp = EncodePicture(PictureFormat::kBmp, picture, scale);
    // 240 pixels of 3 bytes are 720, already a multiple of 4, so no scale adds padding: scale 2
    // gives 54 + 1440 * 256 = 368694.
    EXPECT_EQ(bmp.size(), 54u + 720u * scale * 128u * scale) << "scale " << scale;
    EXPECT_EQ(Field(bmp, 2), bmp.size());
    EXPECT_EQ(Field(bmp, 34), bmp.size() - 54);
    ExpectEnlarged(ReadBmp(bmp), picture, scale);
    ExpectEnlarged(ReadPng(EncodeForFileName("big.PNG", picture, scale)), picture, scale);
  }
}

TEST(Enlargement, TheScreensOwnSizeIsWhatItWasBefore) {
  // The hash of the 240 x 128 BMP of this picture as saved before pictures
  // could be enlarged: its bytes must not change.
  const std::vector<uint8_t> bmp = EncodeForFileName("screen.bmp", AllGreys());
  EXPECT_EQ(bmp.size(), kBmpFileSize);
  EXPECT_EQ(Fnv1a(bmp), 0xc15cf5466be8865bull);
  EXPECT_EQ(DecodeBmp(bmp), AllGreys());
  EXPECT_EQ(EncodePicture(PictureFormat::kPng, AllGreys()), EncodePicture(PictureFormat::kPng, AllGreys(), 1));
}

TEST(Enlargement, AScaleOutOfRangeIsBroughtIntoIt) {
  EXPECT_EQ(EncodePicture(PictureFormat::kBmp, Picture{}, 0).size(), kBmpFileSize);
  // Scale 9 becomes 8: rows of 240 * 8 * 3 = 5760 bytes, and 128 * 8 = 1024 of them.
  EXPECT_EQ(EncodePicture(PictureFormat::kBmp, Picture{}, 9).size(), 54u + 5760u * 1024u);
  EXPECT_EQ(ReadPng(EncodePicture(PictureFormat::kPng, Picture{}, 20)).width, kPictureWidth * 8);
}

}  // namespace

}  // namespace lumigrab
