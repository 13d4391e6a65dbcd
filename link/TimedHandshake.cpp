#include "link/TimedHandshake.h"

#include "link/Port.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBothIdle = kLineA | kLineB;

bool PairUsable() { return DataPort != 0 && PortProblem().empty(); }

// Once a wait's bound has passed, the lines are looked at this many times
// more before it is called a time-out. A process that was not scheduled for
// a while must not take that time for the calculator's silence; and a
// calculator played in this same process (the demo, a model) moves only
// when the lines are looked at, a few looks for each of its steps.
constexpr int kLooksAfterBound = 64;

// Polls the status register until ready(low byte) holds; false when `bound`
// passes first. The clock is read before each poll, so the last polls always
// come after the bound.
template <class Ready>
bool WaitFor(Ready ready, std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  int looksAfterBound = 0;
  for (;;) {
    const bool late = Clock::now() >= deadline;
    if (ready(ReadPort(StatusPort) & 0xFF)) return true;
    if (late && ++looksAfterBound >= kLooksAfterBound) return false;
  }
}

bool LineHigh(int status, int line) { return (status & line) != 0; }

// Waits until both lines have read idle for kIdleBeforeSending without a
// break; false when that does not happen within `bound`.
bool WaitForQuiet(std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  bool idle = false;
  Clock::time_point idleSince;
  int looksAfterBound = 0;
  for (;;) {
    const auto now = Clock::now();
    if ((ReadPort(StatusPort) & kBothIdle) != kBothIdle) {
      idle = false;
    } else if (!idle) {
      idle = true;
      idleSince = now;
    } else if (now - idleSince >= kIdleBeforeSending) {
      return true;
    }
    if (now >= deadline && ++looksAfterBound >= kLooksAfterBound) return false;
  }
}

}  // namespace

bool SendByte(int value, std::chrono::milliseconds transitionTimeout) {
  if (!PairUsable()) return false;
  // Our own line may still be low from a reception that timed out while
  // answering a bit; let it go, or the lines could never look idle.
  WritePort(DataPort, 3);
  // A calculator holding a line is sending or answering something else, and
  // one that has just sent may not yet have seen our last answer let go:
  // taking a line now would garble both.
  if (!WaitForQuiet(transitionTimeout)) return false;
  for (int bit = 0; bit < 8; ++bit) {
    const bool one = (value >> bit) & 1;
    // A 1 holds line B (bit 0x01 of the data register clear), a 0 line A;
    // the calculator answers on the line not held.
    const int answer = one ? kLineA : kLineB;
    WritePort(DataPort, one ? 2 : 1);
    const bool answered =
        WaitFor([answer](int s) { return !LineHigh(s, answer); }, transitionTimeout);
    WritePort(DataPort, 3);
    if (!answered) return false;
    if (!WaitFor([answer](int s) { return LineHigh(s, answer); }, transitionTimeout)) return false;
  }
  return true;
}

int ReceiveByteWithin(std::chrono::milliseconds firstBitWait,
                      std::chrono::milliseconds transitionTimeout) {
  if (!PairUsable()) return -1;
  int byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    int s = kBothIdle;
    const auto started = [&s](int status) {
      s = status & kBothIdle;
      return s != kBothIdle;
    };
    // Between bits the data register already holds 3: nothing to release.
    if (!WaitFor(started, bit == 0 ? firstBitWait : transitionTimeout)) return -1;
    // The same reading of the lines as ReceiveByte: line B low alone is a 1,
    // anything else (line A low, or both) a 0.
    const bool one = s == kLineA;
    byte = (byte >> 1) | (one ? 0x80 : 0);
    const int held = one ? kLineB : kLineA;
    WritePort(DataPort, one ? 1 : 2);
    const bool released =
        WaitFor([held](int status) { return LineHigh(status, held); }, transitionTimeout);
    WritePort(DataPort, 3);
    if (!released) return -1;
    for (int i = 0; i < 3; ++i) ReadPort(StatusPort);  // settling delay, as ReceiveByte
  }
  return byte;
}
