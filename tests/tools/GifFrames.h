// Reads an animated GIF back with giflib, as a viewer shows it: each frame
// painted over the one before, so that a test compares whole screens
// whatever part of the screen each frame holds.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/Picture.h"

struct GifScreen {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row from the top
  int delay = 0;                 // hundredths of a second

  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Every screen the file shows, one a frame; nothing when giflib cannot read it.
inline std::optional<std::vector<GifScreen>> ReadGifScreens(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::nullopt;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  std::vector<GifScreen> screens;
  GifScreen canvas{gif->SWidth, gif->SHeight,
                   std::vector<uint32_t>(static_cast<size_t>(gif->SWidth) * gif->SHeight, 0), 0};
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const ColorMapObject* colours = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    const GifImageDesc& at = image.ImageDesc;
    for (int y = 0; y < at.Height; ++y) {
      for (int x = 0; x < at.Width; ++x) {
        const int index = image.RasterBits[static_cast<size_t>(y) * at.Width + x];
        if (index == control.TransparentColor || !colours || index >= colours->ColorCount) continue;
        const GifColorType c = colours->Colors[index];
        canvas.pixels[static_cast<size_t>(at.Top + y) * canvas.width + at.Left + x] =
            (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    canvas.delay = control.DelayTime;
    screens.push_back(canvas);
  }
  DGifCloseFile(gif, &error);
  return screens;
}

// picture with each pixel enlarged to scale x scale, as a screen.
inline GifScreen Enlarged(const Picture& picture, int scale) {
  GifScreen screen{kPictureWidth * scale, kPictureHeight * scale, {}, 0};
  screen.pixels.resize(static_cast<size_t>(screen.width) * screen.height);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      screen.pixels[static_cast<size_t>(y) * screen.width + x] = picture.At(x / scale, y / scale);
  return screen;
}
