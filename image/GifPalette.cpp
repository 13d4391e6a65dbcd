#include "image/GifPalette.h"

#include <memory>
#include <unordered_map>

#include "image/LayerRendering.h"

namespace lumigrab {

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

// Calls f(colour) for the region's pixels, row by row.
template <class F>
void ForEachPixel(const Picture& picture, const PictureRegion& region, F&& f) {
  for (int y = region.top; y < region.top + region.height; ++y)
    for (int x = region.left; x < region.left + region.width; ++x) f(picture.At(x, y));
}

// The global palette's entries, or false as soon as a colour is not among
// them (a colour screen's first pixel, mostly).
bool InGlobalPalette(const Picture& picture, const PictureRegion& region, std::vector<uint8_t>& indexes) {
  // Screens are runs of few colours: the last lookup is mostly the answer.
  uint32_t lastColour = kWhite;
  uint8_t lastIndex = GifPaletteIndex(kWhite);
  for (int y = region.top; y < region.top + region.height; ++y)
    for (int x = region.left; x < region.left + region.width; ++x) {
      const uint32_t colour = picture.At(x, y);
      if (colour != lastColour) {
        lastColour = colour;
        lastIndex = GifPaletteIndex(colour);
        if (GifPalette()[lastIndex] != colour) return false;
      }
      indexes.push_back(lastIndex);
    }
  return true;
}

// Each colour its own entry, in the order they first appear; false when
// there are more than a palette holds.
bool ExactPalette(const Picture& picture, const PictureRegion& region, GifFrameColours& colours) {
  std::unordered_map<uint32_t, uint8_t> entries;
  bool fits = true;
  ForEachPixel(picture, region, [&](uint32_t colour) {
    if (!fits) return;
    auto [at, added] = entries.try_emplace(colour, static_cast<uint8_t>(entries.size()));
    if (added) {
      fits = entries.size() <= static_cast<size_t>(kGifMaxColours);
      if (fits) colours.palette.push_back(colour);
    }
    colours.indexes.push_back(at->second);
  });
  return fits;
}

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

GifFrameColours GifFrameIndexes(const Picture& picture, const PictureRegion& region, GifColourReducer& reducer) {
  GifFrameColours colours;
  colours.indexes.reserve(static_cast<size_t>(region.width) * region.height);
  if (InGlobalPalette(picture, region, colours.indexes)) return colours;
  colours.indexes.clear();
  if (ExactPalette(picture, region, colours)) return colours;
  colours = {};
  if (reducer.Reduce(picture, region, colours.palette, colours.indexes)) {
    colours.quantised = true;
    return colours;
  }
  // libimagequant failed (out of memory): the greys are still a picture.
  colours = {};
  ForEachPixel(picture, region, [&](uint32_t colour) { colours.indexes.push_back(GifPaletteIndex(colour)); });
  return colours;
}

}  // namespace lumigrab
