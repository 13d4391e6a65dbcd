#include "link/direct/TitaniumPort.h"

// The calculator library's headers use C's restrict, which C++ spells
// __restrict.
#define restrict __restrict
#include <ticalcs.h>
#undef restrict

#include <algorithm>
#include <cstring>
#include <utility>

#include "protocol/Packets.h"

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
  kCalculatorError = 300,  // up to 349: the calculator's own refusal
};

std::string LibraryMessage(int code) {
  char* text = nullptr;
  ticalcs_error_get(code, &text);
  std::string message = text ? text : "";
  if (text) ticalcs_error_free(text);
  return message;
}

}  // namespace

TitaniumPort::TitaniumPort(UsbPaths usbPaths) : usbPaths_(std::move(usbPaths)) {
  ticables_library_init();
  ticalcs_library_init();
}

TitaniumPort::~TitaniumPort() {
  Close();
  ticalcs_library_exit();
  ticables_library_exit();
}

std::string TitaniumPort::Open() {
  if (calc_) return {};
  const std::string problem = UsbCableProblem(kTitaniumUsb, usbPaths_);
  if (!problem.empty()) return problem;

  CableHandle* cable = ticables_handle_new(CABLE_USB, PORT_1);
  CalcHandle* calc = cable ? ticalcs_handle_new(CALC_TI89T_USB) : nullptr;
  if (!calc) {
    if (cable) ticables_handle_del(cable);
    return "the calculator library was built without the TI-89 Titanium's USB port";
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
  return {};
}

void TitaniumPort::Close() {
  if (!calc_) return;
  ticalcs_cable_detach(calc_);
  ticalcs_handle_del(calc_);
  ticables_handle_del(cable_);
  calc_ = nullptr;
  cable_ = nullptr;
}

std::string TitaniumPort::FetchScreen(std::chrono::milliseconds wait, Screen& screen) {
  const std::string problem = Open();
  if (!problem.empty()) return problem;
  // The cable library waits in tenths of a second, at least one.
  ticables_options_set_timeout(cable_, static_cast<int>(std::max<long long>(1, (wait.count() + 99) / 100)));

  CalcScreenCoord coord{};
  coord.format = SCREEN_FULL;
  uint8_t* bitmap = nullptr;
  const int code = ticalcs_calc_recv_screen(calc_, &coord, &bitmap);
  const bool whole = code == 0 && bitmap && coord.width * coord.height / 8 == size_t{kScreenBytes};
  if (whole)
    screen = {static_cast<int>(coord.width), static_cast<int>(coord.height), PixelFormat::kMono1,
              {bitmap, bitmap + kScreenBytes}};
  if (bitmap) ticalcs_free_screen(bitmap);
  if (whole) return {};
  if (code == 0) return "the TI-89 Titanium sent a screen of an unknown size";
  return FetchProblem(code);
}

std::string TitaniumPort::FetchProblem(int code) {
  // A calculator pulled out fails its transfers: say that, and start afresh.
  std::string gone = UsbCableProblem(kTitaniumUsb, usbPaths_);
  if (!gone.empty()) {
    Close();
    return gone;
  }
  switch (code) {
    case kReadTimeOut:
    case kWriteTimeOut:
      return "the TI-89 Titanium did not answer (is it on, and not busy with another transfer?)";
    case kReadError:
    case kWriteError:
      Close();
      return "the USB transfer to the TI-89 Titanium failed";
    case kInvalidPacket:
      return "the TI-89 Titanium's answer was not a screen";
    default:
      break;
  }
  if (code >= kCalculatorError && code < kCalculatorError + 50)
    return "the TI-89 Titanium refused the screen request (its error " + std::to_string(code - kCalculatorError) +
           ")";
  return LibraryOpenProblem(code, LibraryMessage(code), {});
}

}  // namespace lumigrab
