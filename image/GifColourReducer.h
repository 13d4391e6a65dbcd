// A recording's colours beyond what a GIF palette holds: a frame with more
// than 256 colours (a colour calculator's photo or gradient) is given the
// 256 that libimagequant finds closest. Finding them costs tens of
// milliseconds for a 320 x 240 frame, so a palette found once is kept for
// the frames after it while it still fits them about as well, and each
// colour's nearest entry is remembered; a frame it no longer fits gets a new
// palette. A recording of a live view thus stays within a few milliseconds
// of CPU a frame.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Picture.h"
#include "image/PictureRegion.h"

namespace lumigrab {

class GifColourReducer {
 public:
  // The region's pixels as entries of a palette of at most 256 colours, each
  // the nearest to the pixel's colour, without dithering so that a screen's
  // pixels stay sharp. False when libimagequant failed (out of memory).
  bool Reduce(const Picture& picture, const PictureRegion& region, std::vector<uint32_t>& palette,
              std::vector<uint8_t>& indexes);

  // How many palettes were found so far (for the tests and the benchmark).
  int PalettesFound() const { return palettesFound_; }

 private:
  // A new palette for the region's colours, and the table emptied.
  bool FindPalette(const Picture& picture, const PictureRegion& region);
  // The nearest entry of the palette to colour, through the table.
  uint8_t Nearest(uint32_t colour, uint32_t& distance);

  std::vector<uint32_t> palette_;
  // By a colour's top 5, 6 and 5 bits (a colour screen's own bits): its
  // nearest entry and the squared distance to it, or -1 not yet looked up.
  std::vector<int16_t> entry_;
  std::vector<uint32_t> distance_;
  double fitted_ = 0;  // the mean squared distance on the frame the palette was found for
  int palettesFound_ = 0;
};

}  // namespace lumigrab
