#include "exchange/nspire/NspireExchange.h"

#include "exchange/nspire/NspireScreen.h"

namespace lumigrab {

namespace {

// As long as the port's other transfers may take while it is opened.
constexpr std::chrono::seconds kOpeningWait{1};

// The Nspire row of that screen format; nullptr for none.
const UsbCalculatorRow* NspireRowOf(PixelFormat format) {
  for (const UsbCalculatorRow& row : kUsbCalculatorRows)
    if (row.protocol == UsbProtocol::kNspire && row.format == format) return &row;
  return nullptr;
}

}  // namespace

int ReceiveNspireScreenOf(UsbCalculatorPort& port, Screen& screen, std::chrono::milliseconds wait,
                          const CutOff& cutOff) {
  const int code = ReceiveNspireScreen(port, screen, cutOff, wait);
  // The Nspire's rows differ in kind only: the classic's grey, the CX's colour.
  if (const UsbCalculatorRow* row = code == 0 ? NspireRowOf(screen.format) : nullptr) port.SetCalculator(*row);
  return code;
}

const UsbCalculatorRow* NspireOfScreen(UsbCalculatorPort& port, const UsbCalculatorRow& row) {
  if (row.protocol != UsbProtocol::kNspire) return &row;
  int bits = 0;
  if (NspireScreenBits(port, bits, {}, kOpeningWait) != 0 || (bits != 4 && bits != 16)) return &row;
  const UsbCalculatorRow* told = NspireRowOf(bits == 16 ? PixelFormat::kRgb565 : PixelFormat::kGrey4);
  return told ? told : &row;
}

}  // namespace lumigrab
