/*
 * Gives the shared USB request a receiver that chooses between the two protocols only when called,
 * after the port is open and its calculator known.
 */
#include "exchange/usb/UsbExchange.h"

#include "exchange/usb/UsbScreen.h"
#include "link/direct/CalculatorLibrary.h"

namespace lumigrab {

std::string UsbExchange::AskForScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                                      Screen& screen, AnsweringModel& answered, const CutOff& cutOff) {
  // Which protocol speaks is known once the port has found its calculator.
  return RequestUsbScreen(link, asked, wait, screen, answered, cutOff,
                          [this](UsbCalculatorPort& port, Screen& received, std::chrono::milliseconds within,
                                 const CutOff& until) {
                            // This path takes neither the wait nor the cut-off; only the transfer
                            // wait already set on the port bounds it.
                            if (port.Calculator()->protocol == UsbProtocol::kDusb)
                              return ReceiveDusbScreen(port, received);
                            // Calling an empty std::function would throw, so a missing receiver
                            // becomes an error code.
                            return nspire_ ? nspire_(port, received, within, until) : int{kUnsupported};
                          });
}

}  // namespace lumigrab
