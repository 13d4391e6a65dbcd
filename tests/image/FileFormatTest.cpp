// The table of output formats: each row's name, extensions, encoder and
// filter, and the lookups the command line and the dialogs make in it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Bmp.h"
#include "image/FileFormat.h"
#include "image/Png.h"
#include "tests/support/TestPictures.h"

namespace lumigrab {

namespace {

TEST(FileFormatTable, EachRowSaysItsNameExtensionFilterAndEncoder) {
  const Picture picture = AllGreys();
  const struct {
    PictureFormat format;
    const char* name;
    const char* extension;
    const char* filter;
    std::vector<uint8_t> encoded;  // empty: recorded frame by frame, no still encoder
  } rows[] = {
      {PictureFormat::kBmp, "bmp", ".bmp", "Bitmap File (*.bmp)", EncodeBmp(picture, 2)},
      {PictureFormat::kPng, "png", ".png", "PNG Image (*.png)", EncodePng(picture, 2)},
      {PictureFormat::kGif, "gif", ".gif", "GIF Animation (*.gif)", {}},
  };
  ASSERT_EQ(FileFormats().size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const auto& expected = rows[i];
    const FileFormatRow& row = FileFormats()[i];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(row.format, expected.format);
    EXPECT_EQ(&FileFormatRowOf(expected.format), &row);
    EXPECT_STREQ(row.name, expected.name);
    EXPECT_STREQ(row.extensions.front(), expected.extension);
    EXPECT_STREQ(row.filter, expected.filter);
    EXPECT_EQ(row.encode != nullptr, !expected.encoded.empty());
    EXPECT_EQ(EncodePicture(expected.format, picture, 2), expected.encoded);
  }
}

TEST(FileFormatTable, NamesAreFoundInAnyCaseAndOthersAreNot) {
  const struct {
    const char* name;
    const FileFormatRow* row;
  } cases[] = {
      {"bmp", &FileFormatRowOf(PictureFormat::kBmp)}, {"PNG", &FileFormatRowOf(PictureFormat::kPng)},
      {"Gif", &FileFormatRowOf(PictureFormat::kGif)}, {"jpg", nullptr},
      {"", nullptr},                                  {"bmp ", nullptr},
      {".png", nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(FileFormatNamed(c.name), c.row) << '"' << c.name << '"';
}

TEST(FileFormatTable, OnlyStillFormatsAreOfferedForAPicture) {
  // The command line's words and the save dialog's filters, BMP first.
  EXPECT_EQ(StillFormatNames("|"), "bmp|png");
  EXPECT_EQ(StillFormatNames(" or "), "bmp or png");
  EXPECT_EQ(StillFormatFilters(), (std::vector<std::string>{"Bitmap File (*.bmp)", "PNG Image (*.png)"}));
  // A picture saved under a recording's name is still a BMP.
  EXPECT_EQ(FormatForFileName("shot.gif"), PictureFormat::kBmp);
  EXPECT_EQ(FormatForFileName("shot.GIF"), PictureFormat::kBmp);
}

}  // namespace

}  // namespace lumigrab
