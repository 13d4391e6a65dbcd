// The USB port's screen fetch: the library's screen call (or, where it
// refuses the calculator, the screenshot parameter; for an Nspire, the
// exchange of NspireScreen.h), the screen checked against the row's, and
// what the user is told when it fails.
#include <glib.h>

#include <algorithm>

#include "link/direct/CalculatorLibrary.h"
#include "link/direct/UsbCalculatorPort.h"
#include "link/direct/UsbParameter.h"

namespace lumigrab {

namespace {

PixelFormat FormatOf(CalcPixelFormat format) {
  switch (format) {
    case CALC_PIXFMT_GRAY_4: return PixelFormat::kGrey4;
    case CALC_PIXFMT_RGB_565_LE: return PixelFormat::kRgb565;
    default: return PixelFormat::kMono1;
  }
}

const char* FormatName(PixelFormat format) {
  switch (format) {
    case PixelFormat::kMono1: return "one bit a pixel";
    case PixelFormat::kGrey4: return "16 grey levels";
    case PixelFormat::kRgb565: return "16-bit colour";
  }
  return "";
}

std::string ScreenKind(int width, int height, PixelFormat format) {
  return std::to_string(width) + " x " + std::to_string(height) + " in " + FormatName(format);
}

}  // namespace

std::string UsbCalculatorPort::FetchScreen(std::chrono::milliseconds wait, Screen& screen) {
  const std::string problem = Open();
  if (!problem.empty()) return problem;
  // The cable library waits in tenths of a second, at least one.
  ticables_options_set_timeout(cable_, static_cast<int>(std::max<long long>(1, (wait.count() + 99) / 100)));
  std::string unlike;
  const int code = ReceiveScreen(screen, unlike);
  if (code != 0) return FetchProblem(code);
  return unlike;
}

int UsbCalculatorPort::ReceiveScreen(Screen& screen, std::string& unlike) {
  const UsbCalculatorRow& row = *row_;
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::kMono1;
  uint8_t* bitmap = nullptr;
  int code = 0;
  // The Nspire's answers never reach the library, whose Nspire code reads
  // them unchecked: its screen comes decoded here.
  const bool nspire = row.protocol == UsbProtocol::kNspire;
  Screen decoded;
  if (nspire) {
    code = ReceiveNspireScreen(cable_, nspire_, decoded);
    width = decoded.width;
    height = decoded.height;
    format = decoded.format;
    if (code == 0 && !decoded.bytes.empty()) bitmap = decoded.bytes.data();
  } else if (row.libraryScreenCall) {
    CalcScreenCoord coord{};
    coord.format = SCREEN_FULL;
    code = ticalcs_calc_recv_screen(calc_, &coord, &bitmap);
    width = static_cast<int>(coord.width);
    height = static_cast<int>(coord.height);
    format = FormatOf(coord.pixel_format);
  } else {
    // The library's screen call turns the TI-84 Plus T away after fetching
    // its screen; the screenshot parameter it asks for is the TI-84 Plus's.
    const size_t bytes = Screen::RowBytes(row.width, row.format) * static_cast<size_t>(row.height);
    const auto value = ReadParameter(calc_, DUSB_PID_SCREENSHOT, kLargestScreenshot, code);
    if (value && value->size() != bytes) code = kInvalidScreenshot;
    if (code == 0 && value) bitmap = static_cast<uint8_t*>(g_memdup2(value->data(), value->size()));
    width = row.width;
    height = row.height;
    format = row.format;
  }
  if (code == 0 && bitmap) {
    // The Nspire's rows differ in kind only: the classic's grey, the CX's colour.
    if (row.protocol == UsbProtocol::kNspire && format != row.format)
      for (const UsbCalculatorRow& other : kUsbCalculatorRows)
        if (other.protocol == row.protocol && other.format == format) row_ = &other;
    const UsbCalculatorRow& now = *row_;
    if (width != now.width || height != now.height || format != now.format) {
      unlike = std::string("the ") + now.name + "'s screen came as " + ScreenKind(width, height, format) +
               ", not the " + ScreenKind(now.width, now.height, now.format) + " it has";
    } else {
      const size_t bytes = Screen::RowBytes(width, format) * static_cast<size_t>(height);
      screen = {width, height, format, {bitmap, bitmap + bytes}};
    }
  }
  if (bitmap && !nspire) {
    if (row.libraryScreenCall)
      ticalcs_free_screen(bitmap);
    else
      g_free(bitmap);
  }
  return code;
}

std::string UsbCalculatorPort::FetchProblem(int code) {
  const std::string name = row_ ? row_->name : "calculator";
  // A calculator pulled out fails its transfers: say that, and start afresh.
  if (device_) {
    std::string gone = UsbCableProblem(*device_, usbPaths_, place_);
    if (!gone.empty()) {
      Close();
      return UsbDeviceListed(*device_, usbPaths_, place_) || place_.Given() ? gone : kNoUsbCalculatorText;
    }
  }
  switch (code) {
    case kReadTimeOut:
    case kWriteTimeOut:
      if (row_ && row_->protocol == UsbProtocol::kNspire)
        return "the " + name + " did not answer (is it on? A TI-Nspire CX with a newer operating system answers "
               "in a protocol Lumigrab does not speak; take its screen with TI's own software then)";
      return "the " + name + " did not answer (is it on, and not busy with another transfer?)";
    case kReadError:
    case kWriteError:
      Close();
      return "the USB transfer to the " + name + " failed";
    case kInvalidPacket:
      return "the " + name + "'s answer was not a screen";
    case kUnsupported:
    case kInvalidScreenshot:
      return "the " + name + " sent a screen of a size or kind the calculator library does not know for it";
    default:
      break;
  }
  if (code == kCalculatorError) return "the " + name + " refused the screen request";
  if (code > kCalculatorError && code < kCalculatorError + 50)
    return "the " + name + " refused the screen request (its error " + std::to_string(code - kCalculatorError) + ")";
  return LibraryOpenProblem(code, LibraryMessage(code), {});
}

}  // namespace lumigrab
