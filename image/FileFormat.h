// Which format a saved picture takes: the file name's suffix decides, so a
// name ending in ".png" gets PNG and every other name the BMP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

enum class PictureFormat { kBmp, kPng };

// ".png" in any letter case at the end of the name means
// PNG; anything else, a name without a suffix included, means BMP.
PictureFormat FormatForFileName(const std::string& fileName);

// The bytes of picture in format, each pixel enlarged to a scale x scale
// block (1 to 8; 1 is the screen's own size).
std::vector<uint8_t> EncodePicture(PictureFormat format, const Picture& picture, int scale = 1);

// The bytes to write for picture under fileName, enlarged as above.
std::vector<uint8_t> EncodeForFileName(const std::string& fileName, const Picture& picture,
                                       int scale = 1);

}  // namespace lumigrab
