// Reads a recording back with giflib's own reader, as a viewer would: every
// frame painted over the ones before it, with the file's palettes, delays
// and loop extension, so the tests check what people will actually see.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;  // the part this frame holds
  int delay = 0;                                 // hundredths of a second
  Picture screen;                                // the whole screen after it
};

struct GifReadBack {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;  // the global one
  bool loopsForever = false;
  std::vector<GifFrame> frames;

  uint32_t At(size_t frame, int x, int y) const { return frames[frame].screen.At(x, y); }
  // The screen after each frame.
  std::vector<Picture> Screens() const {
    std::vector<Picture> screens;
    for (const GifFrame& frame : frames) screens.push_back(frame.screen);
    return screens;
  }
};

namespace gif_read_back {

inline uint32_t Colour(const GifColorType& c) {
  return (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
}

inline bool IsLoopForever(const SavedImage& image) {
  for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
    const ExtensionBlock& name = image.ExtensionBlocks[i];
    const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
    if (name.Function == APPLICATION_EXT_FUNC_CODE && name.ByteCount == 11 &&
        std::memcmp(name.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
        data.Bytes[1] == 0 && data.Bytes[2] == 0)
      return true;
  }
  return false;
}

}  // namespace gif_read_back

// The file as giflib reads it; nothing when giflib refuses it.
inline std::optional<GifReadBack> ReadGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK || gif->SWidth < 1 || gif->SHeight < 1) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  GifReadBack result;
  result.width = gif->SWidth;
  result.height = gif->SHeight;
  if (gif->SColorMap)
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i)
      result.palette.push_back(gif_read_back::Colour(gif->SColorMap->Colors[i]));
  const bool hasBackground = gif->SBackGroundColor < static_cast<int>(result.palette.size());
  Picture screen(result.width, result.height, hasBackground ? result.palette[gif->SBackGroundColor] : kWhite);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    if (i == 0) result.loopsForever = gif_read_back::IsLoopForever(image);
    const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& at = image.ImageDesc;
    for (int y = 0; y < at.Height; ++y)
      for (int x = 0; x < at.Width; ++x) {
        const int index = image.RasterBits[static_cast<size_t>(y) * at.Width + x];
        if (index == control.TransparentColor || !colours || index >= colours->ColorCount ||
            !screen.Contains(at.Left + x, at.Top + y))
          continue;
        screen.At(at.Left + x, at.Top + y) = gif_read_back::Colour(colours->Colors[index]);
      }
    result.frames.push_back({at.Left, at.Top, at.Width, at.Height, control.DelayTime, screen});
  }
  DGifCloseFile(gif, &error);
  return result;
}

// picture with each pixel enlarged to a scale x scale block, as a recording
// at that scale shows it.
inline Picture Enlarged(const Picture& picture, int scale) {
  Picture enlarged(picture.Width() * scale, picture.Height() * scale);
  for (int y = 0; y < enlarged.Height(); ++y)
    for (int x = 0; x < enlarged.Width(); ++x) enlarged.At(x, y) = picture.At(x / scale, y / scale);
  return enlarged;
}

}  // namespace lumigrab
