// The recorder's colours: a global palette of white, black and every grey of
// the layer tables, so a received screen is recorded with its exact colours,
// and for a frame with other colours a palette of its own.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/GifColourReducer.h"
#include "image/Picture.h"
#include "image/PictureRegion.h"

namespace lumigrab {

// A GIF palette holds a power of two entries; the ten colours are followed by
// copies of black, which a lookup never chooses over the first black.
inline constexpr int kGifPaletteSize = 16;
inline constexpr int kGifPaletteBits = 4;
// The most colours a GIF palette holds.
inline constexpr int kGifMaxColours = 256;

// The palette's colours, 0xRRGGBB; white first, which is also the
// background colour of the recording's screen.
const std::array<uint32_t, kGifPaletteSize>& GifPalette();

// The palette entry for colour: its own where the palette holds it, the
// nearest one (by squared RGB distance, the first of equals) otherwise.
uint8_t GifPaletteIndex(uint32_t colour);

// One frame's pixels as palette entries.
struct GifFrameColours {
  // The frame's own palette; empty when the global one holds every colour.
  std::vector<uint32_t> palette;
  // The region's pixels row by row, each an entry of the palette used.
  std::vector<uint8_t> indexes;
  // Whether the frame had more than 256 colours, so its palette holds the
  // closest 256 libimagequant found rather than its own colours.
  bool quantised = false;
};

// The region of picture in the global palette when that holds all its
// colours; otherwise in a palette of its own: exact when there are at most
// 256 colours, else the closest 256 that reducer gives.
GifFrameColours GifFrameIndexes(const Picture& picture, const PictureRegion& region, GifColourReducer& reducer);

}  // namespace lumigrab
