// A fetched screen as a picture, whatever its size and pixel format: one-bit
// screens painted as a one-layer transfer is (set bits black on white), the
// Nspire's sixteen greys and the colour screens as their own colours.
#pragma once

#include "image/Picture.h"
#include "protocol/Screen.h"

namespace lumigrab {

// The screen's width x height pixels. kMono1: a set bit black, a clear one
// white; kGrey4: level v the grey v * 0x11 in each channel; kRgb565: each
// channel widened to 8 bits by repeating its top bits in the new low ones
// (so full red is 0xFF, not 0xF8). Bytes missing at the end read as white.
Picture ScreenPicture(const Screen& screen);

}  // namespace lumigrab
