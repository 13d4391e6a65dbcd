// The TI-84 Plus C Silver Edition's screen over the link port, once it has
// acknowledged the screen request and its first data packet's header is in:
// the data packets of its coded screen (exchange/linkport/ColourScreenCode.h), each
// acknowledged (or asked again after a bad checksum), until it ends the
// screen with an end-of-transmission packet, which is acknowledged too.
#pragma once

#include <chrono>
#include <string>

#include "exchange/linkport/PacketWire.h"

namespace lumigrab {

// What the calculator sends after the last packet of its screen.
inline constexpr uint8_t kEndOfTransmission = 0x92;

// Whether a data packet whose header is `header`, from a calculator that
// answered as `calculator`, starts a colour screen: the TI-84 Plus C Silver
// Edition's ids (and, when a model was named, that model), and any length
// but that of the one-bit screen its ids also stand for, as the calculator
// library tells the two apart.
bool StartsColourScreen(const PacketHeader& header, const CalculatorRow& calculator, bool named);

// The rest of the exchange and the decoded screen (320 x 240, kRgb565).
// Empty on success, otherwise why not.
std::string ReceiveColourScreen(PacketWire& wire, const PacketHeader& first, std::chrono::milliseconds wait,
                                Screen& screen);

}  // namespace lumigrab
