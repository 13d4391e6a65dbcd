/*
 * One table ties each picture format to its name, extensions, encoder and filter text, and the
 * lookups here all walk it in order. Saving by file name goes from the extension to a format, then
 * to that format's row and its encoder. A row without an encoder is left out of everything that
 * deals with still pictures.
 */
#include "image/FileFormat.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "image/Bmp.h"
#include "image/Png.h"

namespace lumigrab {

namespace {

constexpr std::array<const char*, 2> kBmpExtensions = {".bmp", ".dib"};
constexpr std::array<const char*, 1> kPngExtensions = {".png"};
constexpr std::array<const char*, 1> kGifExtensions = {".gif"};

// Order counts: the first row is the fallback of FileFormatRowOf. GIF's null encoder must be
// tested for before any call through it.
constexpr std::array<FileFormatRow, 3> kFormats = {{
    {PictureFormat::kBmp, "bmp", kBmpExtensions, EncodeBmp, "Bitmap File (*.bmp)"},
    {PictureFormat::kPng, "png", kPngExtensions, EncodePng, "PNG Image (*.png)"},
    {PictureFormat::kGif, "gif", kGifExtensions, nullptr, "GIF Animation (*.gif)"},
}};

// tolower is undefined for negative values other than EOF, which a plain char beyond ASCII can be.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualInAnyCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool EndsWithInAnyCase(std::string_view name, std::string_view suffix) {
  // The length test comes first because the subtraction would otherwise wrap round and substr
  // throw. For "a.PNG" and ".png", 5 - 4 = 1 compares ".PNG".
  return name.size() >= suffix.size() && EqualInAnyCase(name.substr(name.size() - suffix.size()), suffix);
}

}  // namespace

std::span<const FileFormatRow> FileFormats() { return kFormats; }

const FileFormatRow& FileFormatRowOf(PictureFormat format) {
  for (const FileFormatRow& row : kFormats)
    if (row.format == format) return row;
  return kFormats.front();
}

const FileFormatRow* FileFormatNamed(std::string_view name) {
  for (const FileFormatRow& row : kFormats)
    if (EqualInAnyCase(row.name, name)) return &row;
  return nullptr;
}

std::string StillFormatNames(std::string_view separator) {
  std::string names;
  for (const FileFormatRow& row : kFormats) {
    if (!row.encode) continue;
    if (!names.empty()) names += separator;
    names += row.name;
  }
  return names;
}

std::vector<std::string> StillFormatFilters() {
  std::vector<std::string> filters;
  for (const FileFormatRow& row : kFormats)
    if (row.encode) filters.emplace_back(row.filter);
  return filters;
}

// A name ending in ".gif" gets BMP, like one with an unknown extension or none.
PictureFormat FormatForFileName(const std::string& fileName) {
  for (const FileFormatRow& row : kFormats) {
    if (!row.encode) continue;
    for (const char* extension : row.extensions)
      if (EndsWithInAnyCase(fileName, extension)) return row.format;
  }
  return PictureFormat::kBmp;
}

std::vector<uint8_t> EncodePicture(PictureFormat format, const Picture& picture, int scale) {
  const FileFormatRow& row = FileFormatRowOf(format);
  // GIF yields an empty vector, not an error.
  return row.encode ? row.encode(picture, scale) : std::vector<uint8_t>{};
}

std::vector<uint8_t> EncodeForFileName(const std::string& fileName, const Picture& picture,
                                       int scale) {
  return EncodePicture(FormatForFileName(fileName), picture, scale);
}

}  // namespace lumigrab
