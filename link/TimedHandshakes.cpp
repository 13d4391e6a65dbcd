// The handshake link's exchanges the PC starts: both directions of the bit
// handshake with every wait bounded by the clock instead of a poll count. The
// calculator may take its time to answer, and how fast the port reads should
// not decide how long that is.
#include "link/HandshakeLink.h"

namespace lumigrab {

namespace {

using Clock = std::chrono::steady_clock;

// Once a wait's bound has passed, the lines are looked at this many times
// more before it is called a time-out. A process that was not scheduled for
// a while must not take that time for the calculator's silence; and a
// calculator played in this same process (the demo, a model) moves only
// when the lines are looked at, a few looks for each of its steps.
constexpr int kLooksAfterBound = 64;

// Polls the status register (status() reads it) until ready(low byte)
// holds; false when `bound` passes first or cutOff is reached. The clock is
// read before each poll, so the last polls always come after the bound.
template <class Status, class Ready>
bool WaitFor(Status status, Ready ready, std::chrono::milliseconds bound, const CutOff& cutOff) {
  const auto deadline = Clock::now() + bound;
  int looksAfterBound = 0;
  for (;;) {
    const bool late = Clock::now() >= deadline;
    if (ready(status() & 0xFF)) return true;
    if (late && ++looksAfterBound >= kLooksAfterBound) return false;
    if (cutOff.Reached()) return false;
  }
}

bool LineHigh(int status, int line) { return (status & line) != 0; }

// Waits until both lines have read idle for kIdleBeforeSending without a
// break; false when that does not happen within `bound`.
template <class Status>
bool WaitForQuiet(Status status, std::chrono::milliseconds bound, const CutOff& cutOff) {
  const auto deadline = Clock::now() + bound;
  bool idle = false;
  Clock::time_point idleSince;
  int looksAfterBound = 0;
  for (;;) {
    const auto now = Clock::now();
    if ((status() & kBothLines) != kBothLines) {
      idle = false;
    } else if (!idle) {
      idle = true;
      idleSince = now;
    } else if (now - idleSince >= kIdleBeforeSending) {
      return true;
    }
    if (now >= deadline && ++looksAfterBound >= kLooksAfterBound) return false;
    if (cutOff.Reached()) return false;
  }
}

}  // namespace

bool HandshakeLink::SendByte(int value, const CutOff& cutOff) {
  const auto status = [this] { return ReadPort(StatusPort); };
  // Our own line may still be low from a reception that timed out while
  // answering a bit; let it go, or the lines could never look idle.
  WritePort(DataPort, kReleased);
  // A calculator holding a line is sending or answering something else, and
  // one that has just sent may not yet have seen our last answer let go:
  // taking a line now would garble both.
  if (!WaitForQuiet(status, transitionTimeout_, cutOff)) return false;
  for (int bit = 0; bit < 8; ++bit) {
    // Between bits nothing is held: a cut-off ends the byte here at once.
    if (cutOff.Reached()) return false;
    const bool one = (value >> bit) & 1;
    // A 1 holds line B (bit 0x01 of the data register clear), a 0 line A;
    // the calculator answers on the line not held.
    const int answer = one ? kLineA : kLineB;
    WritePort(DataPort, one ? kHoldLineB : kHoldLineA);
    const bool answered =
        WaitFor(status, [answer](int s) { return !LineHigh(s, answer); }, transitionTimeout_, cutOff);
    WritePort(DataPort, kReleased);
    if (!answered) return false;
    if (!WaitFor(status, [answer](int s) { return LineHigh(s, answer); }, transitionTimeout_, cutOff))
      return false;
  }
  return true;
}

int HandshakeLink::ReceiveByteWithin(std::chrono::milliseconds firstBitWait, const CutOff& cutOff) {
  const auto status = [this] { return ReadPort(StatusPort); };
  int byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (cutOff.Reached()) return -1;
    int s = kBothLines;
    const auto started = [&s](int lines) {
      s = lines & kBothLines;
      return s != kBothLines;
    };
    // Between bits the data register already holds kReleased: nothing to release.
    if (!WaitFor(status, started, bit == 0 ? firstBitWait : transitionTimeout_, cutOff)) return -1;
    // The same reading of the lines as ReceiveCounted: line B low alone is a 1,
    // anything else (line A low, or both) a 0.
    const bool one = s == kLineA;
    byte = (byte >> 1) | (one ? 0x80 : 0);
    const int held = one ? kLineB : kLineA;
    WritePort(DataPort, one ? kHoldLineA : kHoldLineB);
    const bool released =
        WaitFor(status, [held](int lines) { return LineHigh(lines, held); }, transitionTimeout_, cutOff);
    WritePort(DataPort, kReleased);
    if (!released) return -1;
    for (int i = 0; i < 3; ++i) ReadPort(StatusPort);  // settling delay, as ReceiveCounted
  }
  return byte;
}

}  // namespace lumigrab
