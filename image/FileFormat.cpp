#include "image/FileFormat.h"

#include <algorithm>
#include <cctype>

#include "image/Bmp.h"
#include "image/Png.h"

namespace lumigrab {

PictureFormat FormatForFileName(const std::string& fileName) {
  const std::string suffix = ".png";
  if (fileName.size() < suffix.size()) return PictureFormat::kBmp;
  const std::string tail = fileName.substr(fileName.size() - suffix.size());
  const bool png = std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
  return png ? PictureFormat::kPng : PictureFormat::kBmp;
}

std::vector<uint8_t> EncodePicture(PictureFormat format, const Picture& picture, int scale) {
  return format == PictureFormat::kPng ? EncodePng(picture, scale) : EncodeBmp(picture, scale);
}

std::vector<uint8_t> EncodeForFileName(const std::string& fileName, const Picture& picture,
                                       int scale) {
  return EncodePicture(FormatForFileName(fileName), picture, scale);
}

}  // namespace lumigrab
