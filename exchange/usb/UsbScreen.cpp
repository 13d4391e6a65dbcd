/*
 * Fetches a screen in one of two ways, chosen by the calculator's row: the library's call, which
 * reports the size and format itself, or the bare screenshot parameter, which takes both from the
 * row. The product name query is separate and only refines which row applies.
 */
#include "exchange/usb/UsbScreen.h"

#include <glib.h>

#include <cstring>
#include <string>
#include <string_view>

#include "exchange/usb/UsbParameter.h"
#include "link/direct/CalculatorLibrary.h"

namespace lumigrab {

namespace {

// Whatever is neither 16 greys nor RGB565 counts as one bit a pixel.
PixelFormat FormatOf(CalcPixelFormat format) {
  switch (format) {
    case CALC_PIXFMT_GRAY_4: return PixelFormat::kGrey4;
    case CALC_PIXFMT_RGB_565_LE: return PixelFormat::kRgb565;
    default: return PixelFormat::kMono1;
  }
}

// The library's screen call; the bitmap it hands over is freed with its own call.
int LibraryScreen(CalcHandle* calc, Screen& screen) {
  CalcScreenCoord coord{};
  coord.format = SCREEN_FULL;
  uint8_t* bitmap = nullptr;
  const int code = ticalcs_calc_recv_screen(calc, &coord, &bitmap);
  if (code == 0 && bitmap) {
    screen.width = static_cast<int>(coord.width);
    screen.height = static_cast<int>(coord.height);
    screen.format = FormatOf(coord.pixel_format);
    const size_t bytes = Screen::RowBytes(screen.width, screen.format) * static_cast<size_t>(screen.height);
    screen.bytes.assign(bitmap, bitmap + bytes);
  }
  // Runs after the bytes are copied, and also when the call failed but left a bitmap.
  if (bitmap) ticalcs_free_screen(bitmap);
  return code;
}

}  // namespace

int ReceiveDusbScreen(UsbCalculatorPort& port, Screen& screen) {
  CalcHandle* calc = port.LibraryCalculator();
  const UsbCalculatorRow& row = *port.Calculator();
  if (row.libraryScreenCall) return LibraryScreen(calc, screen);
  // The library's screen call turns the TI-84 Plus T away after fetching
  // its screen; the screenshot parameter it asks for is the TI-84 Plus's.
  const size_t bytes = Screen::RowBytes(row.width, row.format) * static_cast<size_t>(row.height);
  int code = 0;
  const auto value = ReadParameter(calc, DUSB_PID_SCREENSHOT, kLargestScreenshot, code);
  if (code != 0) return code;
  // The value tells no width or height, so its length is the only check that it fits the row.
  if (!value || value->size() != bytes) return kInvalidScreenshot;
  screen = {row.width, row.height, row.format, *value};
  return 0;
}

const UsbCalculatorRow* DusbCalculatorNamed(UsbCalculatorPort& port, const UsbCalculatorRow& row) {
  // A product id that only one row has already settles the model, so nothing is sent.
  if (row.protocol != UsbProtocol::kDusb || !UsbProductShared(row.product)) return &row;
  int code = 0;
  const auto value = ReadParameter(port.LibraryCalculator(), DUSB_PID_PRODUCT_NAME, kLargestParameter, code);
  if (!value) return &row;
  const char* text = reinterpret_cast<const char*>(value->data());
  // The name may fill the value without a closing zero, so the search for one stops at the value's
  // end.
  const UsbCalculatorRow* named = UsbCalculatorCalled(std::string(text, strnlen(text, value->size())));
  return named && named->protocol == row.protocol ? named : &row;
}

}  // namespace lumigrab
