// Files and recordings hold the picture at its own size: a TI-89's 160 x 100,
// a 1 x 1, or the whole 240 x 128 exactly as before.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <optional>

#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"
#include "image/GifRecorder.h"
#include "image/LayerEncoding.h"
#include "image/Png.h"
#include "tests/support/GifReadBack.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"

namespace lumigrab {

namespace {

// Four greys in diagonal stripes: every pixel's place in the file shows.
Picture Stripes(int width = kPictureWidth, int height = kPictureHeight) {
  // The remainder picks one of four greys, 0x000000 to 0xFFFFFF in steps of 0x555555: (0, 0) is
  // black, (1, 0) gives 7 % 4 = 3, white, and (0, 1) gives 13 % 4 = 1, 0x555555. The colour
  // depends on the position alone, so stripes of different sizes agree wherever they overlap.
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.At(x, y) = ((x * 7 + y * 13) % 4) * 0x555555u;
  return picture;
}

// Mixes in one byte after another, so their order counts; the product wraps modulo 2^64, as
// unsigned arithmetic does. The hashes expected below hold only for exactly these two constants.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

// Rows follow each other without padding, three bytes a pixel, so rgb holds width * height * 3
// bytes.
struct PngPixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Takes whatever size the file states, leaving it to the caller to check; nothing when libpng
// refuses the data.
std::optional<PngPixels> ReadPng(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  PngPixels pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.rgb.data(), 0, nullptr)) return std::nullopt;
  return pixels;
}

TEST(VisibleSize, AWholeScreenIsWrittenByteForByteAsBefore) {
  // The hashes of what the encoder wrote before pictures had a visible size.
  const std::vector<uint8_t> bmp = EncodeBmp(Stripes());
  EXPECT_EQ(bmp.size(), kBmpFileSize);
  EXPECT_EQ(Fnv1a(bmp), 0x2732a6241b40f85bull);
  // Doubling gives 256 rows of 480 * 3 = 1440 bytes, and with the 54 header bytes 368694.
  const std::vector<uint8_t> enlarged = EncodeBmp(Stripes(), 2);
  EXPECT_EQ(enlarged.size(), 368694u);
  EXPECT_EQ(Fnv1a(enlarged), 0x63d4471c022846dbull);
  // The same pixels can be compressed into different bytes, so this pins the encoder's choices and
  // not just the picture.
  const std::vector<uint8_t> png = EncodePng(NearestGreys(AllGreys(), 2), 2);
  EXPECT_EQ(png.size(), 2161u);
  EXPECT_EQ(Fnv1a(png), 0x68084fc15e04d659ull);
}

TEST(VisibleSize, ARecordingOfGreyTransfersIsWrittenByteForByteAsBefore) {
  // The hashes of what the recorder wrote before pictures took any size.
  TempFolder folder;
  const std::string path = folder / "r.gif";
  // A fixed start rather than the present time, so that the recording is the same on every run and
  // can be hashed.
  const GifRecorder::Clock::time_point t0{};
  struct Case {
    int scale;
    size_t size;
    uint64_t hash;
  };
  for (const Case& c : {Case{1, 3102, 0xc96d5de9dfd79ed8ull}, Case{3, 10359, 0xc8012c573830f2c8ull}}) {
    std::string error;
    auto recorder = GifRecorder::Create(path, c.scale, error);
    ASSERT_TRUE(recorder) << error;
    for (int layers = 1; layers <= 3; ++layers)
      ASSERT_EQ(recorder->AddPicture(NearestGreys(AllGreys(), layers), t0 + std::chrono::milliseconds(1234 * layers)), "");
    // Repeats the third picture except for a run of 40 pixels in row 20, so a small change is part
    // of the hash too.
    Picture last = NearestGreys(AllGreys(), 3);
    for (int x = 10; x < 50; ++x) last.At(x, 20) = 0x000000;
    ASSERT_EQ(recorder->AddPicture(last, t0 + std::chrono::seconds(9)), "");
    ASSERT_EQ(recorder->Finish(t0 + std::chrono::seconds(10)), "");
    const std::vector<uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), c.size) << "scale " << c.scale;
    EXPECT_EQ(Fnv1a(bytes), c.hash) << "scale " << c.scale;
  }
}

TEST(VisibleSize, FilesHoldThePictureAtItsOwnSize) {
  struct Case {
    int width, height, scale;
    size_t bmpSize;
  };
  // A BMP is 54 header bytes plus three bytes a pixel. 160 pixels make a 480-byte row, already a
  // multiple of four, while the single pixel's 3 bytes grow to 4.
  const Case cases[] = {
      {160, 100, 1, 54 + 480 * 100},
      {160, 100, 3, 54 + 1440 * 300},
      {240, 128, 1, kBmpFileSize},
      {1, 1, 1, 54 + 4},  // rows padded to four bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                 std::to_string(c.scale));
    const Picture picture = Stripes(c.width, c.height);
    const std::vector<uint8_t> bmp = EncodeBmp(picture, c.scale);
    EXPECT_EQ(bmp.size(), c.bmpSize);
    EXPECT_EQ(DecodeBmp(bmp), Enlarged(picture, c.scale));

    const auto png = ReadPng(EncodePng(picture, c.scale));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width, c.width * c.scale);
    ASSERT_EQ(png->height, c.height * c.scale);
    for (int y = 0; y < png->height; ++y)
      for (int x = 0; x < png->width; ++x) {
        // At scale 3 the row is 480 pixels wide, so (5, 2) lies at (2 * 480 + 5) * 3 = 2895.
        // Dividing by the scale leads back to source pixel (1, 0), the one its whole 3 x 3 block
        // must match.
        const size_t at = (static_cast<size_t>(y) * png->width + x) * 3;
        const uint32_t colour = png->rgb[at] << 16 | png->rgb[at + 1] << 8 | png->rgb[at + 2];
        ASSERT_EQ(colour, picture.At(x / c.scale, y / c.scale)) << x << "," << y;
      }
  }
}

TEST(VisibleSize, ARecordingIsAsLargeAsItsFirstPicture) {
  TempFolder folder;
  const std::string path = folder / "r.gif";
  const auto t0 = GifRecorder::Clock::now();
  struct Case {
    Picture first, second;
    int width, height;
  };
  const Case cases[] = {
      // A larger picture later is cut to the first one's size...
      {Stripes(160, 100), Stripes(), 160, 100},
      // ...a smaller one padded with white.
      {Stripes(), Stripes(160, 100), 240, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " first");
    for (const int scale : {1, 2}) {
      std::string error;
      auto recorder = GifRecorder::Create(path, scale, error);
      ASSERT_TRUE(recorder) << error;
      ASSERT_EQ(recorder->AddPicture(c.first, t0), "");
      // Where they overlap, both pictures have the same stripes, so the larger one cut to size
      // would equal the first. Turning the black corner white keeps the two frames different.
      Picture second = c.second;
      second.At(0, 0) = 0xFFFFFF;  // differs from the first everywhere it is seen
      ASSERT_EQ(recorder->AddPicture(second, t0 + std::chrono::seconds(1)), "");
      // The screen's size is right in the file from its first frame on:
      // little-endian after "GIF89a".
      std::ifstream file(path, std::ios::binary);
      // Six bytes of signature, then two each for width and height: 480 is stored as 0xE0 0x01.
      // The recorder has not finished yet, so this also needs AddPicture to have put the header in
      // the file already.
      uint8_t header[10] = {};
      ASSERT_TRUE(file.read(reinterpret_cast<char*>(header), sizeof header));
      EXPECT_EQ(header[6] | header[7] << 8, c.width * scale);
      EXPECT_EQ(header[8] | header[9] << 8, c.height * scale);
      ASSERT_EQ(recorder->Finish(t0 + std::chrono::seconds(2)), "");
      const auto gif = ReadGif(path);
      ASSERT_TRUE(gif);
      ASSERT_EQ(gif->frames.size(), 2u);
      ASSERT_EQ(gif->width, c.width * scale);
      ASSERT_EQ(gif->height, c.height * scale);
      for (int y = 0; y < gif->height; ++y)
        for (int x = 0; x < gif->width; ++x) {
          const int px = x / scale, py = y / scale;
          // The recording can be larger than the second picture, and At is asked only for pixels
          // inside it: with 160 x 100 in 240 x 128, (200, 50) must be white. The first picture
          // needs no such check, since the loops run over its own size.
          const bool seen = second.Contains(px, py);
          ASSERT_EQ(gif->At(0, x, y), c.first.At(px, py)) << x << "," << y;
          ASSERT_EQ(gif->At(1, x, y), seen ? second.At(px, py) : kWhite) << x << "," << y;
        }
    }
  }
}

}  // namespace

}  // namespace lumigrab
