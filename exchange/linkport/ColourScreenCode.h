// The TI-84 Plus C Silver Edition's screen as it comes over the link port:
// its 320 x 240 pixels (16-bit, little-endian 5-6-5) run-length coded with a
// palette, cut into as many data packets as it takes. The code starts with
// a 1 and ends with the palette's colours and their count. What comes first
// are runs of palette entries (an entry 1-15 and a count, or two entries in
// one byte's nibbles); two zero bytes switch to byte-wide entries (an entry
// alone, or 0, entry, count), and three more zero bytes to the 16-bit
// pixels themselves (a pixel 0x0001 marks a run: 01 00, the pixel, a count).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Screen.h"

namespace lumigrab {

inline constexpr int kColourScreenWidth = 320;
inline constexpr int kColourScreenHeight = 240;

// The longest code that holds a screen: the 1 in front, the switches to
// byte-wide entries (two bytes) and to the pixels (three), every pixel a
// run of one of its own (01 00, the pixel, the count: five bytes), and the
// largest palette the count behind it can say (255 colours of two bytes)
// with that count. Every run gives at least one pixel, so no code of a
// screen is longer.
inline constexpr size_t kLongestColourCode =
    1 + 2 + 3 + 5 * static_cast<size_t>(kColourScreenWidth) * kColourScreenHeight + 2 * 255 + 1;

// The coded screen's pixels into screen (320 x 240, kRgb565). Empty on
// success, otherwise what is wrong with the code (a run of no pixels among
// it); screen is then untouched.
std::string DecodeColourScreen(const std::vector<uint8_t>& code, Screen& screen);

// The code the calculator sends for a 320 x 240 kRgb565 screen's bytes: runs
// of palette entries for up to 15 colours, the pixels themselves beyond.
std::vector<uint8_t> EncodeColourScreen(const std::vector<uint8_t>& pixels);

}  // namespace lumigrab
