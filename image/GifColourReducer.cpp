#include "image/GifColourReducer.h"

#include <libimagequant.h>

#include <memory>

namespace lumigrab {

namespace {

constexpr int kMaxColours = 256;
constexpr size_t kTableSize = 65536;

// A frame the palette fits this much worse than the frame it was found for
// (in mean squared distance, plus a little so that an exact fit does not
// make every later frame look worse) gets a palette of its own.
constexpr double kWorseFit = 2.0;
constexpr double kFitSlack = 4.0;

// Frees what libimagequant made.
struct Release {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

size_t Key(uint32_t colour) {
  return (colour >> 8 & 0xF800) | (colour >> 5 & 0x07E0) | (colour >> 3 & 0x001F);
}

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (const int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

}  // namespace

bool GifColourReducer::FindPalette(const Picture& picture, const PictureRegion& region) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(region.width) * region.height * 4);
  for (int y = region.top; y < region.top + region.height; ++y)
    for (int x = region.left; x < region.left + region.width; ++x) {
      const uint32_t colour = picture.At(x, y);
      rgba.insert(rgba.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour), 0xFF});
    }
  const std::unique_ptr<liq_attr, Release> attr(liq_attr_create());
  // The fastest search: a frame of a live view is shown for a moment only,
  // and the nearest entries are looked up here, not by libimagequant.
  if (!attr || liq_set_max_colors(attr.get(), kMaxColours) != LIQ_OK || liq_set_speed(attr.get(), 10) != LIQ_OK)
    return false;
  const std::unique_ptr<liq_image, Release> image(
      liq_image_create_rgba(attr.get(), rgba.data(), region.width, region.height, 0));
  if (!image) return false;
  liq_result* quantized = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK) return false;
  const std::unique_ptr<liq_result, Release> result(quantized);
  const liq_palette* palette = liq_get_palette(result.get());
  if (!palette || palette->count == 0) return false;
  palette_.clear();
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& c = palette->entries[i];
    palette_.push_back(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
  }
  entry_.assign(kTableSize, -1);
  distance_.assign(kTableSize, 0);
  ++palettesFound_;
  return true;
}

uint8_t GifColourReducer::Nearest(uint32_t colour, uint32_t& distance) {
  const size_t key = Key(colour);
  if (entry_[key] < 0) {
    // Looked up for the colour's own 5-6-5 bits widened as the screen's are.
    const uint32_t r = key >> 11, g = key >> 5 & 0x3F, b = key & 0x1F;
    const uint32_t widened = ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    uint32_t best = SquaredDistance(widened, palette_[0]);
    int16_t bestEntry = 0;
    for (size_t i = 1; i < palette_.size() && best > 0; ++i) {
      const uint32_t d = SquaredDistance(widened, palette_[i]);
      if (d < best) {
        best = d;
        bestEntry = static_cast<int16_t>(i);
      }
    }
    entry_[key] = bestEntry;
    distance_[key] = best;
  }
  distance = distance_[key];
  return static_cast<uint8_t>(entry_[key]);
}

bool GifColourReducer::Reduce(const Picture& picture, const PictureRegion& region, std::vector<uint32_t>& palette,
                              std::vector<uint8_t>& indexes) {
  const size_t pixels = static_cast<size_t>(region.width) * region.height;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool fresh = palette_.empty();
    if (fresh && !FindPalette(picture, region)) return false;
    indexes.clear();
    indexes.reserve(pixels);
    double total = 0;
    for (int y = region.top; y < region.top + region.height; ++y)
      for (int x = region.left; x < region.left + region.width; ++x) {
        uint32_t distance = 0;
        indexes.push_back(Nearest(picture.At(x, y), distance));
        total += distance;
      }
    const double mean = pixels ? total / static_cast<double>(pixels) : 0;
    if (fresh) fitted_ = mean;
    if (fresh || mean <= fitted_ * kWorseFit + kFitSlack) break;
    palette_.clear();  // this frame's colours are too far from the palette: find one for it
  }
  palette = palette_;
  return true;
}

}  // namespace lumigrab
