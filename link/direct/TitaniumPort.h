// A TI-89 Titanium plugged in by its own USB port (0451:e004), reached
// through the calculator library (libticalcs2), which speaks the
// calculator's newer USB protocol over the cable library's DirectLink cable.
// This is the boundary to that library: its handles, its screen call and its
// error numbers stay in here.
#pragma once

#include <chrono>
#include <string>

#include "link/Link.h"
#include "link/cable/CableProblems.h"

// The calculator on USB, for the USB check and its texts.

struct _CableHandle;
struct _CalcHandle;

namespace lumigrab {

inline constexpr UsbDevice kTitaniumUsb{"0451", "e004", "TI-89 Titanium", "the calculator"};

class TitaniumPort {
 public:
  explicit TitaniumPort(UsbPaths usbPaths = SystemUsbPaths());
  ~TitaniumPort();
  TitaniumPort(const TitaniumPort&) = delete;
  TitaniumPort& operator=(const TitaniumPort&) = delete;

  // Opens the calculator's USB port. Empty when it is open, otherwise why
  // not, in words the user can act on (read after "No access to DirectLink: ").
  std::string Open();
  bool IsOpen() const { return calc_ != nullptr; }
  void Close();

  // Asks the calculator for its whole 240 x 128 screen buffer; each part of
  // the answer may take up to wait. Empty on success, otherwise why not. A
  // calculator that went away meanwhile closes the link, so the next call
  // opens it afresh once it is back.
  std::string FetchScreen(std::chrono::milliseconds wait, Screen& screen);

 private:
  // What the user is told when the screen call failed with code.
  std::string FetchProblem(int code);

  UsbPaths usbPaths_;
  _CableHandle* cable_ = nullptr;
  _CalcHandle* calc_ = nullptr;
};

}  // namespace lumigrab
