// The far ends of the calculators on their own USB port, for the tests: how
// each describes itself on the bus, the parameters it answers (its product
// name and its screen, coded as that calculator codes it), and the screen
// the program should make of it. The TI-84 Plus C Silver Edition's screen is
// run-length coded with a palette, as the calculator sends it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Screen.h"
#include "tests/support/DusbCalculator.h"
#include "tests/support/FakeUsbFarEnd.h"

namespace lumigrab {

struct UsbCalculatorEnd {
  std::string name;  // as its owner knows it, and its product-name parameter
  FakeUsbIdentity identity;
  Screen screen;  // what it shows
};

// A mono screen of width x height with no two rows alike.
inline Screen MonoPattern(int width, int height, int seed = 0) {
  Screen screen{width, height, PixelFormat::kMono1, {}};
  screen.bytes.resize(Screen::RowBytes(width, PixelFormat::kMono1) * static_cast<size_t>(height));
  for (size_t i = 0; i < screen.bytes.size(); ++i) screen.bytes[i] = static_cast<uint8_t>(i * 13 + i / 12 + seed);
  return screen;
}

// A 320 x 240 colour screen: `colours` colours in bands when it is small,
// otherwise every pixel its own mix of the three channels.
inline Screen ColourPattern(int colours, int seed = 0) {
  Screen screen{320, 240, PixelFormat::kRgb565, std::vector<uint8_t>(320 * 240 * 2)};
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const int i = y * 320 + x;
      const uint16_t value = colours <= 16 ? static_cast<uint16_t>(0x1043 * ((x / 7 + y / 5 + seed) % colours))
                                           : static_cast<uint16_t>(i * 37 + y * 11 + seed);
      screen.bytes[2 * static_cast<size_t>(i)] = static_cast<uint8_t>(value);
      screen.bytes[2 * static_cast<size_t>(i) + 1] = static_cast<uint8_t>(value >> 8);
    }
  return screen;
}

// The TI-84 Plus C Silver Edition's screenshot parameter for a 320 x 240
// colour screen: a 1, the pixels, the palette, its size, and four bytes the
// PC passes over. Up to 15 colours go as runs of palette entries; more as
// the 16-bit pixels themselves (a pixel 0x0001, which reads as a run's mark,
// as a run of one).
inline std::vector<uint8_t> CseScreenParameter(const Screen& screen) {
  std::vector<uint16_t> pixels;
  for (size_t i = 0; i + 1 < screen.bytes.size(); i += 2)
    pixels.push_back(static_cast<uint16_t>(screen.bytes[i] | screen.bytes[i + 1] << 8));
  std::vector<uint16_t> palette;
  for (const uint16_t pixel : pixels) {
    bool known = false;
    for (const uint16_t colour : palette) known = known || colour == pixel;
    if (!known) palette.push_back(pixel);
    if (palette.size() > 15) break;
  }
  std::vector<uint8_t> out = {0x01};
  if (palette.size() <= 15) {
    for (size_t i = 0; i < pixels.size();) {
      size_t index = 0;
      while (palette[index] != pixels[i]) ++index;
      size_t run = 1;
      while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 255) ++run;
      out.push_back(static_cast<uint8_t>(index + 1));  // high nibble clear: a run of this entry
      out.push_back(static_cast<uint8_t>(run));
      i += run;
    }
    for (const uint16_t colour : palette) {
      out.push_back(static_cast<uint8_t>(colour));
      out.push_back(static_cast<uint8_t>(colour >> 8));
    }
    out.push_back(static_cast<uint8_t>(palette.size()));
  } else {
    out.insert(out.end(), {0, 0, 0, 0, 0});  // to byte-wide codes, then to whole pixels
    for (const uint16_t pixel : pixels) {
      if (pixel == 0x0001)
        out.insert(out.end(), {0x01, 0x00, 0x01, 0x00, 0x01});
      else
        out.insert(out.end(), {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8)});
    }
    out.push_back(0);  // no palette
  }
  out.insert(out.end(), {0, 0, 0, 0});
  return out;
}

// The far ends of the newer protocol's calculators, one per row of the
// program's table but the TI-89 Titanium (tests/support/TitaniumCalculator.h).
// The TI-84 Plus T's release is not known; it is found by its product string.
inline std::vector<UsbCalculatorEnd> DusbCalculatorEnds() {
  return {
      {"TI-84 Plus", {0xe003, 0x0110, "TI-84 Plus"}, MonoPattern(96, 64)},
      {"TI-82 Advanced", {0xe003, 0x0190, "TI-82 Advanced"}, MonoPattern(96, 64, 5)},
      {"TI-84 Plus Silver Edition", {0xe008, 0x0110, "TI-84 Plus Silver Edition"}, MonoPattern(96, 64, 9)},
      {"TI-84 Plus C Silver Edition", {0xe008, 0x0120, "TI-84 Plus C Silver Edition"}, ColourPattern(11)},
      {"TI-84 Plus CE", {0xe008, 0x0220, "TI-84 Plus CE"}, ColourPattern(65536)},
      {"TI-83 Premium CE", {0xe008, 0x0260, "TI-83 Premium CE"}, ColourPattern(65536, 3)},
      {"TI-84 Plus T", {0xe008, 0x0300, "TI-84 Plus T"}, MonoPattern(96, 64, 7)},
  };
}

// The parameters the calculator of end answers: its product name and its
// screen as it codes it.
inline DusbCalculator::Parameters DusbParameters(const UsbCalculatorEnd& end) {
  std::vector<uint8_t> name(end.name.begin(), end.name.end());
  name.push_back(0);
  const bool coded = end.name == "TI-84 Plus C Silver Edition";
  return {{dusb::kProductNameParameter, name},
          {dusb::kScreenParameter, coded ? CseScreenParameter(end.screen) : end.screen.bytes}};
}

}  // namespace lumigrab
