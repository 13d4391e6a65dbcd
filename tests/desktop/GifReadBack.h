// Reads a recorded GIF back with giflib's own decoder: the pictures a viewer
// shows, one per frame, each frame drawn over the ones before it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "image/Picture.h"

// The frames of the GIF at path, at the screen's size; nothing if giflib
// cannot read it or its size is not the screen's.
inline std::optional<std::vector<Picture>> ReadGifFrames(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return std::nullopt;
  std::optional<std::vector<Picture>> frames;
  if (DGifSlurp(gif) == GIF_OK && gif->SWidth == kPictureWidth && gif->SHeight == kPictureHeight) {
    frames.emplace();
    Picture canvas;
    canvas.Fill(kWhite);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const ColorMapObject* colours =
          image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
      GraphicsControlBlock control{};
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, i, &control);
      const GifImageDesc& at = image.ImageDesc;
      for (int y = 0; y < at.Height; ++y)
        for (int x = 0; x < at.Width; ++x) {
          const int index = image.RasterBits[y * at.Width + x];
          if (index == control.TransparentColor || colours == nullptr ||
              index >= colours->ColorCount)
            continue;
          const GifColorType c = colours->Colors[index];
          canvas.At(at.Left + x, at.Top + y) =
              (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
        }
      frames->push_back(canvas);
    }
  }
  DGifCloseFile(gif, &error);
  return frames;
}
