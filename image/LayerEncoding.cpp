#include "image/LayerEncoding.h"

#include <array>
#include <cstdlib>

#include "image/LayerRendering.h"
#include "protocol/Transfer.h"

namespace lumigrab {

namespace {

// For each grey level, the index into kGreys[layerCount] of the nearest grey
// the PC paints (index 0, not painted, stands for white).
std::array<uint8_t, 256> NearestCodes(int layerCount) {
  const auto& greys = kGreys[layerCount];
  const int codes = 1 << layerCount;
  std::array<uint8_t, 256> nearest{};
  for (int level = 0; level < 256; ++level) {
    int best = 0;
    int bestDistance = 256;
    for (int code = 0; code < codes; ++code) {
      const int grey = greys[code] == kNotPainted ? 255 : static_cast<int>(greys[code] & 0xFF);
      const int distance = std::abs(grey - level);
      if (distance < bestDistance) {
        best = code;
        bestDistance = distance;
      }
    }
    nearest[level] = static_cast<uint8_t>(best);
  }
  return nearest;
}

}  // namespace

int GreyLevel(uint32_t colour) {
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

std::vector<uint8_t> EncodeLayers(const Picture& picture, int layerCount) {
  const auto nearest = NearestCodes(layerCount);
  std::vector<uint8_t> layers(layerCount * kLayerBytes, 0);
  for (int p = 0; p < kPictureWidth * kPictureHeight; ++p) {
    const int x = p % kPictureWidth, y = p / kPictureWidth;
    const int code = nearest[GreyLevel(picture.Contains(x, y) ? picture.At(x, y) : kWhite)];
    const uint8_t mask = 0x80 >> (p % 8);
    for (int layer = 0; layer < layerCount; ++layer)
      if (code & (1 << layer)) layers[layer * kLayerBytes + p / 8] |= mask;
  }
  return layers;
}

std::vector<uint8_t> EncodeTransfer(const Picture& picture, int layerCount) {
  std::vector<uint8_t> transfer = {kFirstMark, kSecondMark, static_cast<uint8_t>(layerCount)};
  const auto layers = EncodeLayers(picture, layerCount);
  transfer.insert(transfer.end(), layers.begin(), layers.end());
  return transfer;
}

Picture NearestGreys(const Picture& picture, int layerCount) {
  const auto nearest = NearestCodes(layerCount);
  Picture rounded(picture.Width(), picture.Height());
  const auto from = picture.Pixels();
  const auto to = rounded.Pixels();
  for (size_t p = 0; p < from.size(); ++p) {
    const uint32_t grey = kGreys[layerCount][nearest[GreyLevel(from[p])]];
    to[p] = grey == kNotPainted ? kWhite : grey;
  }
  return rounded;
}

}  // namespace lumigrab
