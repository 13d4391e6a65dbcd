#include "exchange/choice/ExchangeChoice.h"

#include <utility>

#include "exchange/linkport/LinkPortExchange.h"
#include "exchange/nspire/NspireExchange.h"
#include "exchange/usb/UsbExchange.h"
#include "exchange/usb/UsbScreen.h"

namespace lumigrab {

std::unique_ptr<Exchange> ExchangeFor(Link& link) {
  if (!link.CalculatorPort()) return std::make_unique<LinkPortExchange>();
  return std::make_unique<UsbExchange>(ReceiveNspireScreenOf);
}

const UsbCalculatorRow* IdentifyUsbCalculator(UsbCalculatorPort& port, const UsbCalculatorRow& row) {
  return row.protocol == UsbProtocol::kNspire ? NspireOfScreen(port, row) : DusbCalculatorNamed(port, row);
}

std::unique_ptr<UsbCalculatorPort> IdentifyingUsbPort(UsbPaths usbPaths, UsbPlace place) {
  return std::make_unique<UsbCalculatorPort>(std::move(usbPaths), place, IdentifyUsbCalculator);
}

}  // namespace lumigrab
