// The formats a picture is written in, one row each: the name the command
// line takes, the file name extensions, the encoder and the save dialog's
// filter. A still picture takes the format its file name's extension names,
// BMP for every other name; a GIF is written frame by frame by GifRecorder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

enum class PictureFormat { kBmp, kPng, kGif };

// The bytes of a whole file of picture, each pixel a scale x scale block.
using PictureEncoder = std::vector<uint8_t> (*)(const Picture& picture, int scale);

struct FileFormatRow {
  PictureFormat format;
  const char* name;                          // as --format takes it, in lower case
  std::span<const char* const> extensions;   // with the dot, in lower case; the first is the usual one
  PictureEncoder encode;                     // nullptr: recorded frame by frame (GifRecorder)
  const char* filter;                        // the file dialog's name filter
};

// Every format, BMP first (the default), in the order dialogs offer them.
std::span<const FileFormatRow> FileFormats();

const FileFormatRow& FileFormatRowOf(PictureFormat format);

// The row whose name is name in any letter case, or nullptr.
const FileFormatRow* FileFormatNamed(std::string_view name);

// The names of the formats a still picture can be written in, joined by
// separator ("bmp|png", "bmp or png").
std::string StillFormatNames(std::string_view separator);

// The filters of the formats a still picture can be written in, in order.
std::vector<std::string> StillFormatFilters();

// A still format's extension in any letter case at the end of the name picks
// it; anything else, a name without an extension included, means BMP.
PictureFormat FormatForFileName(const std::string& fileName);

// The bytes of picture in format, each pixel enlarged to a scale x scale
// block (1 to 8; 1 is the screen's own size). Empty for a format without an
// encoder of a still picture (GIF).
std::vector<uint8_t> EncodePicture(PictureFormat format, const Picture& picture, int scale = 1);

// The bytes to write for picture under fileName, enlarged as above.
std::vector<uint8_t> EncodeForFileName(const std::string& fileName, const Picture& picture,
                                       int scale = 1);

}  // namespace lumigrab
