// What every exchange over a calculator's own USB port shares: the model
// asked checked against the calculator there, the port opened, how long each
// transfer may wait, the screen checked against the calculator's row, and
// what the user is told when it failed. What differs between the protocols
// is how the screen is received.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "exchange/Exchange.h"
#include "link/direct/UsbCalculatorPort.h"

namespace lumigrab {

// Receives the screen of the calculator on port into screen, at the size
// and format it came in, each answer within wait: 0 or the error, in the
// calculator library's numbers (link/direct/CalculatorLibrary.h); cutOff,
// where the protocol allows, is looked at before every packet.
using UsbScreenReceiver = std::function<int(UsbCalculatorPort& port, Screen& screen, std::chrono::milliseconds wait,
                                            const CutOff& cutOff)>;

// auto asks whichever calculator is there; a model named must be the one
// there, and one without a USB port of its own is refused with a reason.
// answered is the model that answered, named exactly.
std::string RequestUsbScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                             AnsweringModel& answered, const CutOff& cutOff, const UsbScreenReceiver& receive);

}  // namespace lumigrab
