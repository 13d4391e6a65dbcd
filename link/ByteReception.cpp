// Byte reception on the current pair: the two-line bit handshake, counted in
// polls, or the byte cable that stands behind the pair.
#include "link/ByteSource.h"
#include "link/Port.h"
#include "link/PortBackend.h"

namespace {

// Waits for `line` to read 1, counting each poll. False when the count passes
// the limit first.
bool WaitForRelease(int line, int& polls) {
  while ((ReadPort(StatusPort) & line) == 0) {
    if (++polls > kPollLimit) return false;
  }
  return true;
}

}  // namespace

int ReceiveByte() {
  PortBackend* backend = UsableBackend();
  if (backend == nullptr) return -1;
  if (ByteSource* source = backend->Bytes()) return source->ReceiveByte();
  int polls = 0;  // shared by every wait of all eight bits
  int byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    int s = ReadPort(StatusPort) & kBothLines;
    while (s == kBothLines) {
      s = ReadPort(StatusPort) & kBothLines;
      if (++polls > kPollLimit) return -1;
    }
    // Line B low alone: a 1, answered on line A while waiting for B to be
    // released. Line A low (B either way): a 0, answered on B, waiting for A.
    const bool one = s == kLineA;
    byte = (byte >> 1) | (one ? 0x80 : 0);
    WritePort(DataPort, one ? kHoldLineA : kHoldLineB);
    const bool released = WaitForRelease(one ? kLineB : kLineA, polls);
    // Let our answer go even when giving up: left held through the caller's
    // pause, it would look to the calculator as if the PC were sending, and
    // our next poll would read our own line as a bit.
    WritePort(DataPort, kReleased);
    if (!released) return -1;
    // Settling delay before the next bit.
    for (int i = 0; i < 3; ++i) ReadPort(StatusPort);
  }
  return byte;
}

bool WaitWhileLinesIdle(std::chrono::milliseconds limit) {
  PortBackend* backend = UsableBackend();
  if (backend == nullptr || backend->Bytes() != nullptr || !backend->CanWaitForLineChange())
    return false;
  if ((ReadPort(StatusPort) & kBothLines) != kBothLines) return false;
  return backend->WaitForLineChange(limit);
}
