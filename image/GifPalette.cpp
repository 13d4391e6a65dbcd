#include "image/GifPalette.h"

#include "image/LayerRendering.h"

namespace {

std::array<uint32_t, kGifPaletteSize> MakePalette() {
  std::array<uint32_t, kGifPaletteSize> palette{};
  palette.fill(0x000000);
  int count = 0;
  const auto add = [&](uint32_t colour) {
    for (int i = 0; i < count; ++i)
      if (palette[i] == colour) return;
    palette[count++] = colour;
  };
  add(kWhite);
  add(0x000000);
  for (const auto& greys : kGreys)
    for (const uint32_t grey : greys)
      if (grey != kNotPainted) add(grey);
  return palette;
}

int Channel(uint32_t colour, int shift) { return static_cast<int>((colour >> shift) & 0xFF); }

}  // namespace

const std::array<uint32_t, kGifPaletteSize>& GifPalette() {
  static const std::array<uint32_t, kGifPaletteSize> palette = MakePalette();
  return palette;
}

uint8_t GifPaletteIndex(uint32_t colour) {
  const auto& palette = GifPalette();
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < kGifPaletteSize; ++i) {
    long distance = 0;
    for (const int shift : {0, 8, 16}) {
      const long d = Channel(colour, shift) - Channel(palette[i], shift);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}
