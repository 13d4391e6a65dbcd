// The TI-Nspire's screenshot on its own USB port, spoken here over the cable
// library's raw calls rather than by the calculator library, whose Nspire
// code trusts the calculator's answers (it reads past a short version
// answer and overruns its packet buffer on a packet claiming 255 bytes).
// Each service is a session from a port of the PC's: a request, acknowledged,
// the answer in as many packets as it takes, each acknowledged, then a
// disconnect, acknowledged. Every acknowledgement must repeat the sequence
// number of the packet it acknowledges; what arrives for an earlier session's
// port (a packet that came too late for a request that failed, the
// acknowledgement of its disconnect) is thrown away; a session that fails is
// still disconnected, and what the calculator still sends then is read and
// dropped, so that the next request starts clean. The device information tells the screen's bits
// a pixel (the classic's 16 greys or the CX's colours); the run-length
// screenshot sends a header (the code's size, the width and height) and
// then the code. Every length is checked against what came.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "link/CutOff.h"
#include "link/direct/UsbCalculatorPort.h"
#include "protocol/Screen.h"

namespace lumigrab {

// The longest run-length code that fills a screen of that size and format
// exactly: every unit repeated once on its own, a count byte and the unit.
size_t LongestNspireCode(int width, int height, PixelFormat format);

// The bits a pixel the calculator's device information tells (4 or 16 for
// the screens it has, anything else as told). 0 when told, otherwise the
// error, in the calculator library's numbers (LibraryError); each read waits
// as for the screen below.
int NspireScreenBits(UsbCalculatorPort& port, int& bits, const CutOff& cutOff = {},
                     std::chrono::milliseconds wait = std::chrono::seconds(2));

// Asks the calculator for its screen: its bits a pixel, then the run-length
// screenshot, undone into screen at the size announced. Each read waits at
// most wait, and no longer than cutOff allows; cutOff is looked at before
// every packet. 0 or the error, as above: kUnsupported for bits a pixel no
// Nspire has, kInvalidPacket for an answer that is not what was asked for,
// kInvalidScreenshot for a code that does not fill the screen announced
// exactly, kCalculatorError (and on) for a refusal, kAborted once cut off,
// the cable's own for a time-out or a failed transfer.
int ReceiveNspireScreen(UsbCalculatorPort& port, Screen& screen, const CutOff& cutOff = {},
                        std::chrono::milliseconds wait = std::chrono::seconds(2));

// Undoes the run-length code into screen, whose size and format are set
// and whose bytes are sized to hold it: a count of 0..127 repeats the unit
// after it 1..128 times, one of -1..-128 gives the 2..129 units after it,
// a unit being a byte of two grey pixels or four bytes of two colour ones.
// False where the code runs past the screen, stops inside a unit or leaves
// part of the screen unfilled.
bool UndoNspireRunLength(std::span<const uint8_t> code, Screen& screen);

}  // namespace lumigrab
