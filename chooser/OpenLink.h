// What the options ask of the link, and the link opened from it through the
// table of kinds (chooser/LinkKinds.h).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "calculator/DemoModelChoice.h"
#include "chooser/LinkKinds.h"
#include "link/Link.h"
#include "link/cable/UsbPlace.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "protocol/Calculators.h"

namespace lumigrab {

// The longest a virtual cable access may be made to take (75 microseconds):
// a byte's 20000 polls then last as long as the calculator waits.
inline constexpr std::chrono::nanoseconds kLongestCableAccessTime =
    VirtualCableRegisters::kLongestAccessTime;

// A request for a link: its kind's row and what that row opens with.
struct BackendChoice {
  using Kind = LinkKind;
  Kind kind = Kind::kHardware;
  std::string cablePath;  // for the virtual cable
  // Each virtual cable access takes at least this long, as on a real port,
  // and at most kLongestCableAccessTime. A longer time stretches the byte
  // time-out (20000 polls) with it, for a calculator process that a busy
  // machine may leave waiting.
  std::chrono::nanoseconds cableAccessTime = std::chrono::microseconds(1);
  // The virtual cable may be another user's, or writable by others
  // (--shared-cable): the user shares it on purpose.
  bool sharedCable = false;
  // The ppdev node of kParport, the serial port of a serial cable.
  std::string device = {};
  // The SilverLink or calculator on USB that the port list's entry names;
  // none: the first the cable library lists, as --cable names it.
  UsbPlace usbPlace = {};
  // Lets the cable library's own log through to standard error.
  bool verbose = false;
  // The calculator asked for (--model): the demo answers screen requests as
  // this model (auto: as a TI-92).
  CalculatorModel model = CalculatorModel::kAuto;
  // Where given, the demo plays the model this says from each request on
  // instead (the window's Demo menu changes it while the demo runs).
  std::shared_ptr<const DemoModelChoice> demoModel = nullptr;
};

// The link for choice; nullptr with error set when it cannot be opened at
// all. (A port or cable that refuses access still gives a link: choosing its
// entry says why, and the window shows it.)
std::unique_ptr<Link> OpenLink(const BackendChoice& choice, std::string& error);

}  // namespace lumigrab
