#include "calculator/SampleScreens.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace lumigrab {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr double kPi = 3.14159265358979323846;

uint32_t Grey(int level) { return 0x010101u * static_cast<uint32_t>(level); }

void Plot(Picture& picture, int x, int y, uint32_t colour) {
  if (picture.Contains(x, y)) picture.At(x, y) = colour;
}

void FillRect(Picture& picture, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Plot(picture, x, y, colour);
}

void FrameRect(Picture& picture, int x0, int y0, int x1, int y1, uint32_t colour) {
  for (int x = x0; x < x1; ++x) Plot(picture, x, y0, colour), Plot(picture, x, y1 - 1, colour);
  for (int y = y0; y < y1; ++y) Plot(picture, x0, y, colour), Plot(picture, x1 - 1, y, colour);
}

// 5 x 7 letters for the few words the screens show; each row's low five bits,
// the leftmost pixel in bit 4.
struct Glyph {
  char letter;
  uint8_t rows[7];
};

constexpr Glyph kGlyphs[] = {
    {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'G', {14, 17, 16, 23, 17, 17, 15}},
    {'I', {14, 4, 4, 4, 4, 4, 14}},      {'L', {16, 16, 16, 16, 16, 16, 31}},
    {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 25, 21, 19, 17, 17, 17}},
    {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
    {'U', {17, 17, 17, 17, 17, 17, 14}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
    {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'1', {4, 12, 4, 4, 4, 4, 14}},
    {'4', {2, 6, 10, 18, 31, 2, 2}},     {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},
    {'=', {0, 0, 31, 0, 31, 0, 0}},      {'(', {2, 4, 8, 8, 8, 4, 2}},
    {')', {8, 4, 2, 2, 2, 4, 8}},
};

// Draws text with its top-left corner at (x, y), each letter 6 pixels apart;
// letters without a glyph are left blank.
void DrawText(Picture& picture, int x, int y, std::string_view text, uint32_t colour) {
  for (const char letter : text) {
    for (const Glyph& glyph : kGlyphs) {
      if (glyph.letter != letter) continue;
      for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column)
          if (glyph.rows[row] & (0x10 >> column)) Plot(picture, x + column, y + row, colour);
    }
    x += 6;
  }
}

// One layer: a calculator's graph screen with a title strip, axes with ticks,
// a sine curve drawn two pixels thick and a dotted parabola.
Picture GraphScreen() {
  Picture picture;
  FillRect(picture, 0, 0, kPictureWidth, 11, kBlack);
  DrawText(picture, 81, 2, "LUMIGRAB", kWhite);
  FrameRect(picture, 0, 11, kPictureWidth, kPictureHeight, kBlack);

  constexpr int kOriginX = 120, kOriginY = 66;
  for (int x = 1; x < kPictureWidth - 1; ++x) Plot(picture, x, kOriginY, kBlack);
  for (int y = 12; y < kPictureHeight - 12; ++y) Plot(picture, kOriginX, y, kBlack);
  for (int x = kOriginX % 20; x < kPictureWidth; x += 20)
    for (int d = -2; d <= 2; ++d) Plot(picture, x, kOriginY + d, kBlack);
  for (int y = kOriginY % 20; y < kPictureHeight - 12; y += 20)
    if (y > 12)
      for (int d = -2; d <= 2; ++d) Plot(picture, kOriginX + d, y, kBlack);

  int previous = kOriginY;
  for (int x = 1; x < kPictureWidth - 1; ++x) {
    const double wave = 36 * std::sin((x - kOriginX) * kPi / 40);
    const int y = kOriginY - static_cast<int>(std::lround(wave));
    // Join the steep parts so the curve has no gaps.
    const int from = x == 1 ? y : previous;
    for (int step = std::min(from, y); step <= std::max(from, y); ++step) {
      Plot(picture, x, step, kBlack);
      Plot(picture, x, step + 1, kBlack);
    }
    previous = y;
  }
  for (int x = 1; x < kPictureWidth - 1; x += 3) {
    const double u = (x - kOriginX) / 40.0;
    const int y = kOriginY - 40 + static_cast<int>(std::lround(10 * u * u));
    if (y > 12) Plot(picture, x, y, kBlack);
  }

  FillRect(picture, 1, kPictureHeight - 12, kPictureWidth - 1, kPictureHeight - 11, kBlack);
  DrawText(picture, 4, kPictureHeight - 9, "Y1=SIN(X)", kBlack);
  return picture;
}

// Two layers: a landscape in the four greys, with a sun, far mountains, near
// hills and a road.
Picture LandscapeScreen() {
  constexpr uint32_t kLight = 0xAAAAAA, kDark = 0x555555;
  Picture picture;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const double far = 62 - 22 * std::exp(-std::pow((x - 70) / 28.0, 2)) -
                         30 * std::exp(-std::pow((x - 160) / 34.0, 2));
      const double near = 92 - 10 * std::sin(x / 23.0) - 6 * std::cos(x / 11.0);
      uint32_t colour = kWhite;
      if (y >= 108) colour = kBlack;
      else if (y >= near) colour = kDark;
      else if (y >= far) colour = kLight;
      // Snow on the peaks, down to a ragged line.
      if (colour == kLight && far < 46 && y < far + 5 + 2 * std::sin(x / 2.0)) colour = kWhite;
      picture.At(x, y) = colour;
    }
  // The sun with its rays.
  constexpr int kSunX = 204, kSunY = 22;
  for (int y = 0; y < 50; ++y)
    for (int x = 170; x < kPictureWidth; ++x) {
      const double dx = x - kSunX, dy = y - kSunY, r = std::hypot(dx, dy);
      const bool ray = r > 15 && r < 22 && std::fmod(std::atan2(dy, dx) + kPi, kPi / 4) < 0.12;
      if (r <= 11) picture.At(x, y) = kDark;
      else if (r <= 12.5 || ray) picture.At(x, y) = kBlack;
    }
  // A road narrowing towards the hills, with a dashed middle line.
  for (int y = 108; y < kPictureHeight; ++y) {
    const int half = 4 + (y - 108) * 2;
    for (int x = 120 - half; x <= 120 + half; ++x) picture.At(x, y) = kLight;
    if ((y / 4) % 2 == 0) picture.At(120, y) = kWhite;
  }
  DrawText(picture, 6, 6, "4 GREYS", kBlack);
  return picture;
}

// Three layers: a sphere lit from the upper left over its shadow, and a strip
// with one swatch of each of the eight greys.
Picture SphereScreen() {
  // The eight greys the PC paints, light to dark (white is the unpainted one).
  constexpr uint32_t kSwatches[8] = {0xFFFFFF, 0xDBDBDB, 0xB7B7B7, 0x939393,
                                     0x6F6F6F, 0x4B4B4B, 0x272727, 0x000000};
  Picture picture;
  FillRect(picture, 0, 76, kPictureWidth, 100, 0xDBDBDB);  // the floor
  for (int y = 70; y < 100; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const double dx = (x - 124) / 46.0, dy = (y - 84) / 9.0;
      if (dx * dx + dy * dy <= 1) picture.At(x, y) = 0x939393;
    }
  constexpr double kCentreX = 112, kCentreY = 46, kRadius = 38;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const double nx = (x - kCentreX) / kRadius, ny = (y - kCentreY) / kRadius;
      const double d = nx * nx + ny * ny;
      if (d > 1) continue;
      const double nz = std::sqrt(1 - d);
      const double light = std::max(0.0, (-0.5 * nx - 0.6 * ny + 0.62 * nz) / 0.9798);
      // A little ambient light keeps the far side off pure black.
      const double level = std::min(255.0, 24 + 231 * std::pow(light, 1.3));
      picture.At(x, y) = Grey(static_cast<int>(std::lround(level)));
    }
  for (int i = 0; i < 8; ++i) {
    const int x0 = i * 30;
    FillRect(picture, x0, 100, x0 + 30, kPictureHeight, kSwatches[i]);
    FrameRect(picture, x0, 100, x0 + 30, kPictureHeight, kBlack);
  }
  DrawText(picture, 6, 6, "8 GREYS", kBlack);
  return picture;
}

// The part of a model's screen its display shows, and the colours it is
// drawn in there.
struct Canvas {
  int width;
  int height;
  uint32_t paper;  // the graph's background
  uint32_t ink;    // axes and text
  uint32_t title;  // the strip at the top
  uint32_t curve;  // the sine
  uint32_t dots;   // the parabola
};

Canvas CanvasOf(const CalculatorRow& row) {
  Canvas canvas{row.visibleWidth, row.visibleHeight, kWhite, kBlack, kBlack, kBlack, kBlack};
  if (row.format == PixelFormat::kRgb565) {
    canvas.title = 0x1F3F8F;
    canvas.curve = 0xD01818;
    canvas.dots = 0x1878D0;
  } else if (row.format == PixelFormat::kGrey4) {
    canvas.title = Grey(0x33);
    canvas.curve = Grey(0x44);
    canvas.dots = Grey(0x88);
  }
  return canvas;
}

// A graph screen scaled to the canvas: a title strip, axes, a sine curve and
// a dotted parabola, as any model draws Y1=SIN(X).
void DrawGraph(Picture& picture, const Canvas& canvas, int bottom) {
  const int titleHeight = canvas.height >= 100 ? 11 : 9;
  FillRect(picture, 0, 0, canvas.width, titleHeight, canvas.title);
  DrawText(picture, (canvas.width - 6 * 9) / 2, (titleHeight - 7) / 2, "Y1=SIN(X)", kWhite);
  const int originX = canvas.width / 2, originY = (titleHeight + bottom) / 2;
  const double amplitude = (bottom - titleHeight) * 0.35, period = canvas.width / 3.0;
  for (int x = 0; x < canvas.width; ++x) Plot(picture, x, originY, canvas.ink);
  for (int y = titleHeight; y < bottom; ++y) Plot(picture, originX, y, canvas.ink);
  int previous = originY;
  for (int x = 0; x < canvas.width; ++x) {
    const int y = originY - static_cast<int>(std::lround(amplitude * std::sin((x - originX) * 2 * kPi / period)));
    const int from = x == 0 ? y : previous;
    for (int step = std::min(from, y); step <= std::max(from, y); ++step) Plot(picture, x, step, canvas.curve);
    previous = y;
  }
  for (int x = 0; x < canvas.width; x += 3) {
    const double u = (x - originX) / period * 2;
    const int y = originY - static_cast<int>(amplitude) + static_cast<int>(std::lround(amplitude * u * u / 2));
    if (y > titleHeight && y < bottom) Plot(picture, x, y, canvas.dots);
  }
}

// Below the graph of a screen with more than one shade: a strip of
// swatches, each of the screen's greys or a run of colours.
void DrawSwatches(Picture& picture, const Canvas& canvas, int top, bool colour) {
  constexpr int kSwatchCount = 16;
  for (int i = 0; i < kSwatchCount; ++i) {
    const int x0 = i * canvas.width / kSwatchCount, x1 = (i + 1) * canvas.width / kSwatchCount;
    const double hue = i / static_cast<double>(kSwatchCount);
    const auto channel = [hue](double phase) {
      return static_cast<uint32_t>(std::lround(127.5 + 127.5 * std::cos(2 * kPi * (hue - phase))));
    };
    const uint32_t shade =
        colour ? channel(0) << 16 | channel(1.0 / 3) << 8 | channel(2.0 / 3) : Grey(0x11 * (15 - i));
    FillRect(picture, x0, top, x1, canvas.height, shade);
  }
  FrameRect(picture, 0, top, canvas.width, canvas.height, canvas.ink);
}

// Lightness 0 (black) to 255 (white) of an 0xRRGGBB colour.
int Lightness(uint32_t rgb) {
  return static_cast<int>(((rgb >> 16 & 0xFF) * 299 + (rgb >> 8 & 0xFF) * 587 + (rgb & 0xFF) * 114) / 1000);
}

// Sets one pixel of screen, packed as its format packs it (protocol/Screen.h).
void PutPixel(Screen& screen, int x, int y, uint32_t rgb) {
  uint8_t* row = screen.bytes.data() + static_cast<size_t>(y) * screen.RowBytes();
  switch (screen.format) {
    case PixelFormat::kMono1:
      if (Lightness(rgb) < 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      return;
    case PixelFormat::kGrey4: {
      const auto level = static_cast<uint8_t>((Lightness(rgb) + 8) / 17);
      row[x / 2] |= x % 2 == 0 ? static_cast<uint8_t>(level << 4) : level;
      return;
    }
    case PixelFormat::kRgb565: {
      const auto pixel = static_cast<uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
      row[2 * x] = static_cast<uint8_t>(pixel);
      row[2 * x + 1] = static_cast<uint8_t>(pixel >> 8);
      return;
    }
  }
}

}  // namespace

Picture ModelSamplePicture(const CalculatorRow& row) {
  Picture picture(row.width, row.height);
  const Canvas canvas = CanvasOf(row);
  const bool shades = row.format != PixelFormat::kMono1;
  const int graphBottom = shades ? canvas.height * 4 / 5 : canvas.height;
  FillRect(picture, 0, 0, canvas.width, graphBottom, canvas.paper);
  DrawGraph(picture, canvas, graphBottom);
  if (shades) DrawSwatches(picture, canvas, graphBottom, row.format == PixelFormat::kRgb565);
  return picture;
}

Screen ModelSampleScreen(const CalculatorRow& row) {
  const Picture picture = ModelSamplePicture(row);
  Screen screen{row.width, row.height, row.format, {}};
  screen.bytes.assign(screen.RowBytes() * static_cast<size_t>(row.height), 0);
  for (int y = 0; y < row.height; ++y)
    for (int x = 0; x < row.width; ++x) PutPixel(screen, x, y, picture.At(x, y));
  return screen;
}

std::vector<DemoPicture> SampleScreens() {
  return {{GraphScreen(), 1}, {LandscapeScreen(), 2}, {SphereScreen(), 3}};
}

}  // namespace lumigrab
