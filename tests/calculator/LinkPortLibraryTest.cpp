// Each simulated calculator with a link port (calculator/ScreenResponder)
// checked against the calculator library's own screen call: libticalcs2
// asks, with the handle of that model, through the real cable library's
// SilverLink over the stand-in libusb, and the far end here answers its
// bytes. The library must take the screen byte for byte at the model's size,
// so a fault of the far end is not mistaken for one of the program that is
// tested against it.
#include <gtest/gtest.h>

// The calculator library's headers use C's restrict, which C++ spells __restrict.
#define restrict __restrict
#include <ticables.h>
#include <ticalcs.h>
#undef restrict

#include <mutex>

#include "calculator/ScreenResponder.h"
#include "link/cable/CableLibraryLog.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "tests/support/FakeUsbFarEnd.h"

namespace lumigrab {

namespace {

using enum CalculatorModel;

// Stripes and a frame, so each byte of a screen tells where it belongs.
Picture Stripes() {
  Picture picture;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if ((3 * x + y) % 11 < 4 || x == 0 || y == 0) picture.At(x, y) = 0x000000;
  return picture;
}

struct Fetched {
  int code = -1;
  CalcScreenCoord coord{};
  std::vector<uint8_t> bitmap;
};

// The library's screen call for `library` against the far end `responder`.
Fetched LibraryScreen(CalcModel library, ScreenResponder& responder) {
  FakeUsbFarEnd device(0xe001);  // the SilverLink
  std::mutex taking;
  device.onWrite = [&](const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(taking);
    for (uint8_t byte : bytes) {
      const std::vector<uint8_t> answer = responder.Take(byte);
      if (!answer.empty()) device.Send(answer);
    }
  };
  Fetched fetched;
  CableHandle* cable = ticables_handle_new(CABLE_SLV, PORT_1);
  ticables_options_set_timeout(cable, 20);
  if (ticables_cable_open(cable) != 0) {
    ticables_handle_del(cable);
    return fetched;
  }
  CalcHandle* calculator = ticalcs_handle_new(library);
  ticalcs_cable_attach(calculator, cable);
  fetched.coord.format = SCREEN_FULL;
  uint8_t* bitmap = nullptr;
  fetched.code = ticalcs_calc_recv_screen(calculator, &fetched.coord, &bitmap);
  const size_t pixels = fetched.coord.width * fetched.coord.height;
  if (fetched.code == 0 && bitmap)
    fetched.bitmap.assign(bitmap, bitmap + (fetched.coord.pixel_format == CALC_PIXFMT_MONO ? pixels / 8 : 2 * pixels));
  ticalcs_free_screen(bitmap);
  ticalcs_cable_detach(calculator);
  ticalcs_handle_del(calculator);
  ticables_cable_close(cable);
  ticables_handle_del(cable);
  return fetched;
}

TEST(LinkPortLibrary, EachSimulatedCalculatorGivesTheLibraryItsScreenByteForByte) {
  RouteCableLibraryLog(false);
  RouteCalculatorLibraryLog(false);
  struct Case {
    CalculatorModel model;
    CalcModel library;
  };
  const Case cases[] = {
      {kTi73, CALC_TI73},  {kTi82, CALC_TI82},     {kTi83, CALC_TI83},       {kTi83Plus, CALC_TI83P},
      {kTi84Plus, CALC_TI84P}, {kTi85, CALC_TI85}, {kTi86, CALC_TI86},       {kTi92, CALC_TI92},
      {kTi92Plus, CALC_TI92P}, {kVoyage200, CALC_V200}, {kTi89, CALC_TI89}, {kTi89Titanium, CALC_TI89T},
      {kTi84PlusCse, CALC_TI84PC},
  };
  for (const Case& c : cases) {
    const CalculatorRow& row = CalculatorRowOf(c.model);
    SCOPED_TRACE(row.name);
    ScreenResponder responder(c.model);
    responder.SetScreen(Stripes());
    const Fetched fetched = LibraryScreen(c.library, responder);
    ASSERT_EQ(fetched.code, 0);
    EXPECT_EQ(static_cast<int>(fetched.coord.width), row.width);
    EXPECT_EQ(static_cast<int>(fetched.coord.height), row.height);
    EXPECT_EQ(fetched.coord.pixel_format,
              row.format == PixelFormat::kRgb565 ? CALC_PIXFMT_RGB_565_LE : CALC_PIXFMT_MONO);
    EXPECT_EQ(fetched.bitmap, responder.ScreenBytes());
    EXPECT_EQ(responder.ScreensAcknowledged(), 1) << "the library's acknowledgement was not taken";
  }
}

// The colour screen in each of its codes: a few colours as palette runs, many
// as the pixels themselves, and a screen whose code fills several packets.
TEST(LinkPortLibrary, TheColourScreenReachesTheLibraryInEachOfItsCodes) {
  RouteCableLibraryLog(false);
  RouteCalculatorLibraryLog(false);
  const auto pattern = [](int colours) {
    Picture picture(320, 240);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        picture.At(x, y) = colours <= 15 ? 0x102030u * static_cast<uint32_t>((x / 9 + y / 4) % colours)
                                         : static_cast<uint32_t>(x * 0x0301 + y * 0x050007 + (x * y) % 7);
    return picture;
  };
  for (const int colours : {1, 11, 15, 100000}) {
    SCOPED_TRACE(colours);
    ScreenResponder responder(kTi84PlusCse);
    responder.SetScreen(pattern(colours));
    const Fetched fetched = LibraryScreen(CALC_TI84PC, responder);
    ASSERT_EQ(fetched.code, 0);
    EXPECT_EQ(fetched.bitmap, responder.ScreenBytes());
    EXPECT_EQ(responder.ScreensAcknowledged(), 1);
  }
}

TEST(LinkPortLibrary, ACalculatorDropsTheLibraryRequestForAnotherModel) {
  RouteCableLibraryLog(false);
  RouteCalculatorLibraryLog(false);
  // The library asks a TI-85 at 0x05 and a TI-82 at 0x02: a TI-82 and a
  // TI-85 take neither address of the other, so the call finds nobody.
  for (auto [model, library] : {std::pair{kTi82, CALC_TI85}, std::pair{kTi85, CALC_TI82},
                                std::pair{kTi73, CALC_TI83P}}) {
    SCOPED_TRACE(CalculatorRowOf(model).name);
    ScreenResponder responder(model);
    const Fetched fetched = LibraryScreen(library, responder);
    EXPECT_NE(fetched.code, 0);
    EXPECT_EQ(responder.ScreensSent(), 0);
  }
}

}  // namespace

}  // namespace lumigrab
