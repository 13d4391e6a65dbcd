// The recorder's global palette: white, black and every grey of the layer
// tables, so a received screen is recorded with its exact colours.
#pragma once

#include <array>
#include <cstdint>

// A GIF palette holds a power of two entries; the ten colours are followed by
// copies of black, which a lookup never chooses over the first black.
inline constexpr int kGifPaletteSize = 16;
inline constexpr int kGifPaletteBits = 4;

// The palette's colours, 0xRRGGBB; white first, which is also the
// background colour of the recording's screen.
const std::array<uint32_t, kGifPaletteSize>& GifPalette();

// The palette entry for colour: its own where the palette holds it, the
// nearest one (by squared RGB distance, the first of equals) otherwise.
uint8_t GifPaletteIndex(uint32_t colour);
