/*
 * Checks the encoder's output byte by byte at fixed offsets, then that the decoder restores a
 * picture and turns down damaged files. The tests rely on a new Picture being white and on a
 * 54-byte header followed by 24-bit pixels.
 */
#include <gtest/gtest.h>

#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"

namespace lumigrab {

namespace {

// Reads a little-endian number by starting at its highest byte: 0x42, 0x4D gives 0x4D42.
uint32_t Field(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

TEST(Bmp, HeaderFields) {
  const std::vector<uint8_t> bmp = EncodeBmp(Picture{});
  // 54 + 240 * 3 * 128. It is asserted so that the reads below stay within the file.
  ASSERT_EQ(bmp.size(), 92214u);
  struct Case {
    size_t offset;
    int size;
    uint32_t value;
    const char* name;
  };
  const Case cases[] = {
      {0, 2, 0x4D42, "signature"},  {2, 4, 92214, "file size"},     {6, 4, 0, "reserved"},
      {10, 4, 54, "pixel offset"},  {14, 4, 40, "info size"},       {18, 4, 240, "width"},
      {22, 4, 128, "height"},       {26, 2, 1, "planes"},           {28, 2, 24, "bits per pixel"},
      {30, 4, 0, "compression"},    {38, 4, 0, "x resolution"},     {42, 4, 0, "y resolution"},
      {46, 4, 0, "colours used"},   {50, 4, 0, "important colours"},
  };
  for (const Case& c : cases) EXPECT_EQ(Field(bmp, c.offset, c.size), c.value) << c.name;
}

TEST(Bmp, WhitePictureIsAllWhitePixels) {
  const std::vector<uint8_t> bmp = EncodeBmp(Picture{});
  for (size_t i = 54; i < bmp.size(); ++i) ASSERT_EQ(bmp[i], 0xFF) << "byte " << i;
}

TEST(Bmp, RowsAreStoredBottomUpInBlueGreenRedOrder) {
  Picture picture;
  picture.At(0, 0) = 0x112233;      // top-left: first pixel of the last stored row
  picture.At(239, 127) = 0x445566;  // bottom-right: last pixel of the first stored row
  const std::vector<uint8_t> bmp = EncodeBmp(picture);
  // 240 pixels of 3 bytes; already a multiple of 4, so the rows have no padding.
  const size_t rowSize = 720;
  const size_t topRow = 54 + 127 * rowSize;
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + topRow, bmp.begin() + topRow + 3),
            (std::vector<uint8_t>{0x33, 0x22, 0x11}));
  const size_t bottomRight = 54 + 239 * 3;
  EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + bottomRight, bmp.begin() + bottomRight + 3),
            (std::vector<uint8_t>{0x66, 0x55, 0x44}));
}

TEST(Bmp, DecodeReadsBackWhatEncodeWroteAndRefusesOtherFiles) {
  Picture picture;
  // A diagonal of 240 different greys, one in each column, so that a shifted or swapped row or
  // column would show. The row wraps at 128: column 239 lands in row 111.
  for (int i = 0; i < kPictureWidth; ++i) picture.At(i, i % kPictureHeight) = 0x010101u * (i % 256);
  std::vector<uint8_t> bmp = EncodeBmp(picture);
  EXPECT_EQ(DecodeBmp(bmp), picture);

  std::vector<uint8_t> truncated(bmp.begin(), bmp.end() - 1);
  EXPECT_FALSE(DecodeBmp(truncated));
  std::vector<uint8_t> wrongDepth = bmp;
  wrongDepth[28] = 32;
  EXPECT_FALSE(DecodeBmp(wrongDepth));
  std::vector<uint8_t> wrongWidth = bmp;
  // The low byte of the width, turning 240 (0xF0) into 32 while the file keeps its length.
  wrongWidth[18] = 0x20;
  EXPECT_FALSE(DecodeBmp(wrongWidth));
  EXPECT_FALSE(DecodeBmp({}));
}

}  // namespace

}  // namespace lumigrab
