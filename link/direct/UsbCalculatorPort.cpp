#include "link/direct/UsbCalculatorPort.h"

// The calculator library's headers use C's restrict, which C++ spells
// __restrict.
#define restrict __restrict
#include <ticalcs.h>
#include <dusb_cmd.h>
#undef restrict

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumigrab {

namespace {

// The libraries' error numbers that have a cause worth naming. Their
// installed headers (/usr/include/tilp2/ticables.h, ticalcs.h) define only a
// few of them (ERROR_READ_TIMEOUT 4, ERROR_WRITE_TIMEOUT 6, ERROR_ABORT 256,
// ERROR_EOT 262), so these are the numbers libticables2 1.3.6 and
// libticalcs2 1.1.10 (Debian 12: both ~git20221211) answer with.
enum LibraryError {
  kReadError = 3,
  kReadTimeOut = 4,
  kWriteError = 5,
  kWriteTimeOut = 6,
  kInvalidPacket = 266,
  kInvalidScreenshot = 284,  // a screen of a size or kind it does not know for the model
  kCalculatorError = 300,    // up to 349: the calculator's own refusal
};

std::string LibraryMessage(int code) {
  char* text = nullptr;
  ticalcs_error_get(code, &text);
  std::string message = text ? text : "";
  if (text) ticalcs_error_free(text);
  return message;
}

// The library's model for a row.
CalcModel LibraryModel(const UsbCalculatorRow& row) {
  const std::string_view option = row.option;
  if (option == "ti84plus") return CALC_TI84P_USB;
  if (option == "ti82advanced") return CALC_TI82A_USB;
  if (option == "ti89t") return CALC_TI89T_USB;
  if (option == "ti84pluscse") return CALC_TI84PC_USB;
  if (option == "ti84plusce") return CALC_TI84PCE_USB;
  if (option == "ti83premiumce") return CALC_TI83PCE_USB;
  if (option == "ti84plust") return CALC_TI84PT_USB;
  return CALC_NSPIRE;
}

// The row the cable library's reading of the USB descriptors names; nullptr
// where it could not tell.
const UsbCalculatorRow* RowOfVariant(CableVariant variant) {
  switch (variant) {
    case CABLE_VARIANT_TI84P: return UsbCalculatorCalled("TI-84 Plus");
    case CABLE_VARIANT_TI84PSE: return UsbCalculatorCalled("TI-84 Plus Silver Edition");
    case CABLE_VARIANT_TI84PCSE: return UsbCalculatorCalled("TI-84 Plus C Silver Edition");
    case CABLE_VARIANT_TI84PCE: return UsbCalculatorCalled("TI-84 Plus CE");
    case CABLE_VARIANT_TI83PCE: return UsbCalculatorCalled("TI-83 Premium CE");
    case CABLE_VARIANT_TI82A: return UsbCalculatorCalled("TI-82 Advanced");
    case CABLE_VARIANT_TI84PT: return UsbCalculatorCalled("TI-84 Plus T");
    case CABLE_VARIANT_TI89TM: return UsbCalculatorCalled("TI-89 Titanium");
    case CABLE_VARIANT_NSPIRE: return UsbCalculatorCalled("TI-Nspire");
    default: return nullptr;
  }
}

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

UsbCalculatorPort::UsbCalculatorPort(UsbPaths usbPaths) : usbPaths_(std::move(usbPaths)) {
  ticables_library_init();
  ticalcs_library_init();
}

UsbCalculatorPort::~UsbCalculatorPort() {
  Close();
  ticalcs_library_exit();
  ticables_library_exit();
}

std::string UsbCalculatorPort::Open() {
  if (calc_) return {};
  device_ = nullptr;
  for (const UsbDevice& device : kUsbCalculatorDevices)
    if (UsbDeviceListed(device, usbPaths_)) {
      device_ = &device;
      break;
    }
  if (!device_) return UsbDeviceListed(kNspireCxIiUsb, usbPaths_) ? kNspireCxIiText : kNoUsbCalculatorText;
  const std::string problem = UsbCableProblem(*device_, usbPaths_);
  if (!problem.empty()) return problem;

  // The cable library lists the TI devices it finds (a SilverLink among
  // them, which is no calculator) with what their descriptors say.
  CableDeviceInfo* infos = nullptr;
  int count = 0;
  int port = 0;
  const UsbCalculatorRow* row = nullptr;
  if (ticables_get_usb_device_info(&infos, &count) == 0 && infos) {
    for (int i = 0; i < count && port == 0; ++i) {
      if (infos[i].family == CABLE_FAMILY_DBUS || infos[i].family == CABLE_FAMILY_UNKNOWN) continue;
      port = i + 1;
      row = RowOfVariant(infos[i].variant);
      // Descriptors the library cannot read: it takes the family's likeliest model.
      if (!row) {
        const CalcModel model = ticalcs_device_info_to_model(&infos[i]);
        for (const UsbCalculatorRow& candidate : kUsbCalculatorRows)
          if (LibraryModel(candidate) == model && candidate.product == std::string_view(device_->product)) {
            row = &candidate;
            break;
          }
      }
    }
  }
  if (infos) ticables_free_usb_device_info(infos);
  if (port == 0 || !row) return "the calculator library does not know the calculator on USB (0451:" +
                                std::string(device_->product) + ")";
  if (port > 4) port = 4;  // the library opens no more than four devices

  std::string attached = Attach(*row, port);
  if (!attached.empty()) return attached;
  // The calculator's own word on what it is settles what its descriptors
  // leave open (the CE and the TI-83 Premium CE share a product id).
  if (row->protocol == UsbProtocol::kDusb && std::string_view(row->option) != "ti89t") {
    const UsbCalculatorRow* named = UsbCalculatorCalled(ProductName());
    if (named && named != row && named->protocol == row->protocol) {
      if (LibraryModel(*named) != LibraryModel(*row)) {
        Close();
        attached = Attach(*named, port);
        if (!attached.empty()) return attached;
      }
      row_ = named;
    }
  }
  return {};
}

std::string UsbCalculatorPort::Attach(const UsbCalculatorRow& row, int port) {
  CableHandle* cable = ticables_handle_new(CABLE_USB, static_cast<CablePort>(port));
  CalcHandle* calc = cable ? ticalcs_handle_new(LibraryModel(row)) : nullptr;
  if (!calc) {
    if (cable) ticables_handle_del(cable);
    return std::string("the calculator library was built without the ") + row.name + "'s USB port";
  }
  ticables_options_set_timeout(cable, 10);
  const int code = ticalcs_cable_attach(calc, cable);
  if (code != 0) {
    ticalcs_cable_detach(calc);
    ticalcs_handle_del(calc);
    ticables_handle_del(cable);
    return LibraryOpenProblem(code, LibraryMessage(code), {}, "the calculator's USB port");
  }
  cable_ = cable;
  calc_ = calc;
  row_ = &row;
  return {};
}

std::string UsbCalculatorPort::ProductName() {
  const uint16_t asked[] = {DUSB_PID_PRODUCT_NAME};
  DUSBCalcParam** params = dusb_cp_new_array(calc_, 1);
  std::string name;
  if (params && dusb_cmd_s_param_request(calc_, 1, asked) == 0 && dusb_cmd_r_param_data(calc_, 1, params) == 0 &&
      params[0] && params[0]->ok && params[0]->data) {
    const char* text = reinterpret_cast<const char*>(params[0]->data);
    name.assign(text, strnlen(text, params[0]->size));
  }
  if (params) dusb_cp_del_array(calc_, 1, params);
  return name;
}

void UsbCalculatorPort::Close() {
  if (!calc_) return;
  ticalcs_cable_detach(calc_);
  ticalcs_handle_del(calc_);
  ticables_handle_del(cable_);
  calc_ = nullptr;
  cable_ = nullptr;
  row_ = nullptr;
}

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
  if (row.libraryScreenCall) {
    CalcScreenCoord coord{};
    coord.format = SCREEN_FULL;
    code = ticalcs_calc_recv_screen(calc_, &coord, &bitmap);
    width = static_cast<int>(coord.width);
    height = static_cast<int>(coord.height);
    format = FormatOf(coord.pixel_format);
  } else {
    // The library's screen call turns the TI-84 Plus T away after fetching
    // its screen; the screenshot parameter it asks for is the TI-84 Plus's.
    const uint16_t asked[] = {DUSB_PID_SCREENSHOT};
    uint32_t size = 0;
    code = dusb_cmd_s_param_request(calc_, 1, asked);
    if (code == 0) code = dusb_cmd_r_screenshot(calc_, &size, &bitmap);
    if (code == 0 && size != Screen::RowBytes(row.width, row.format) * static_cast<size_t>(row.height))
      code = kInvalidScreenshot;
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
  if (bitmap) {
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
    std::string gone = UsbCableProblem(*device_, usbPaths_);
    if (!gone.empty()) {
      Close();
      return UsbDeviceListed(*device_, usbPaths_) ? gone : kNoUsbCalculatorText;
    }
  }
  switch (code) {
    case kReadTimeOut:
    case kWriteTimeOut:
      if (row_ && row_->protocol == UsbProtocol::kNspire)
        return "the " + name + " did not answer (is it on? A TI-Nspire CX with an operating system newer than "
               "the calculator library knows answers in a protocol of its own; take its screen with TI's own "
               "software then)";
      return "the " + name + " did not answer (is it on, and not busy with another transfer?)";
    case kReadError:
    case kWriteError:
      Close();
      return "the USB transfer to the " + name + " failed";
    case kInvalidPacket:
      return "the " + name + "'s answer was not a screen";
    case kInvalidScreenshot:
      return "the " + name + " sent a screen of a size or kind the calculator library does not know for it";
    default:
      break;
  }
  if (code >= kCalculatorError && code < kCalculatorError + 50)
    return "the " + name + " refused the screen request (its error " + std::to_string(code - kCalculatorError) + ")";
  return LibraryOpenProblem(code, LibraryMessage(code), {});
}

}  // namespace lumigrab
