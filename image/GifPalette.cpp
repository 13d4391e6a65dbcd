#include "image/GifPalette.h"

#include <libimagequant.h>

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

// The global palette's entries, or nothing when a colour is not among them.
bool InGlobalPalette(const Picture& picture, const PictureRegion& region, std::vector<uint8_t>& indexes) {
  // Screens are runs of few colours: the last lookup is mostly the answer.
  uint32_t lastColour = kWhite;
  uint8_t lastIndex = GifPaletteIndex(kWhite);
  bool all = true;
  ForEachPixel(picture, region, [&](uint32_t colour) {
    if (colour != lastColour) {
      lastColour = colour;
      lastIndex = GifPaletteIndex(colour);
      all = all && GifPalette()[lastIndex] == colour;
    }
    indexes.push_back(lastIndex);
  });
  return all;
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

// Frees what libimagequant made.
struct Release {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// The 256 colours libimagequant finds closest, without dithering so that
// each pixel keeps the nearest of them (a screen's pixels stay sharp).
bool QuantizedPalette(const Picture& picture, const PictureRegion& region, GifFrameColours& colours) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(region.width) * region.height * 4);
  ForEachPixel(picture, region, [&](uint32_t colour) {
    rgba.insert(rgba.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                             static_cast<uint8_t>(colour), 0xFF});
  });
  const std::unique_ptr<liq_attr, Release> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), kGifMaxColours) != LIQ_OK) return false;
  const std::unique_ptr<liq_image, Release> image(
      liq_image_create_rgba(attr.get(), rgba.data(), region.width, region.height, 0));
  if (!image) return false;
  liq_result* quantized = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK) return false;
  const std::unique_ptr<liq_result, Release> result(quantized);
  colours.indexes.resize(static_cast<size_t>(region.width) * region.height);
  if (liq_set_dithering_level(result.get(), 0) != LIQ_OK ||
      liq_write_remapped_image(result.get(), image.get(), colours.indexes.data(), colours.indexes.size()) !=
          LIQ_OK)
    return false;
  const liq_palette* palette = liq_get_palette(result.get());
  colours.palette.clear();
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    colours.palette.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
  }
  return true;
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

GifFrameColours GifFrameIndexes(const Picture& picture, const PictureRegion& region) {
  GifFrameColours colours;
  colours.indexes.reserve(static_cast<size_t>(region.width) * region.height);
  if (InGlobalPalette(picture, region, colours.indexes)) return colours;
  colours.indexes.clear();
  if (ExactPalette(picture, region, colours)) return colours;
  colours = {};
  if (QuantizedPalette(picture, region, colours)) {
    colours.quantised = true;
    return colours;
  }
  // libimagequant failed (out of memory): the greys are still a picture.
  colours = {};
  InGlobalPalette(picture, region, colours.indexes);
  return colours;
}

}  // namespace lumigrab
