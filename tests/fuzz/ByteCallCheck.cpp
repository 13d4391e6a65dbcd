#include "tests/fuzz/ByteCallCheck.h"

#include <string>

#include "protocol/Lines.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/ScriptedPort.h"

namespace lumigrab {

namespace {

constexpr int kBothIdle = kLineA | kLineB;
// Per bit, the reads that are never counted as polls: the one that sees the
// bit start, the first of the release wait and the three settling reads.
constexpr size_t kUncountedPerBit = 5;
constexpr size_t kMaxReadsPerCall = kPollLimit + 1 + 8 * kUncountedPerBit;  // 20041
constexpr size_t kMaxWritesPerCall = 16;

ScriptedLink* watched = nullptr;
std::vector<int> results;

[[noreturn]] void CallFailed(int result, const char* what) {
  Fail("ReceiveByte call " + std::to_string(results.size()) + " -> " + std::to_string(result) +
       ": " + what);
}

// The register accesses of one call against the handshake: each bit is a
// status reading that shows it, an answer on the data register (1 for a 1 on
// line B, 2 for a 0 on line A or both lines low), a reading that shows the
// device's line released, then 3. A call that times out while the device
// still holds its line lets the answer go (3) as its last access. Writes,
// reads and the poll count must all add up to the result.
void CheckCall(const std::vector<PortAccess>& accesses, int result, const ScriptedLink& link) {
  const bool pairReady = link.PairReady();
  // Runs for every register access: the message is only built on failure.
  const auto check = [result](bool holds, const char* what) {
    if (!holds) CallFailed(result, what);
  };
  check(result >= -1 && result <= 255, "result out of range");
  if (!pairReady) {
    check(result == -1 && accesses.empty(), "no usable pair, yet the port was touched");
    return;
  }
  size_t reads = 0, writes = 0, bitsDone = 0, readsSinceWrite = 0;
  int lastReading = -1;  // line bits of the access just before, when it was a read
  int answer = 0;        // the answer written for the bit in progress, 0 between bits
  int byte = 0;
  bool letGo = false;  // 3 written on a time-out before the device let go
  for (const PortAccess& access : accesses) {
    check(!letGo, "the port touched after the answer was let go on a time-out");
    if (!access.write) {
      check(access.address == link.StatusAddress(), "read outside the status register");
      ++reads;
      ++readsSinceWrite;
      lastReading = access.value & kBothIdle;
      continue;
    }
    check(access.address == link.DataAddress(), "write outside the data register");
    check(++writes <= kMaxWritesPerCall, "more than 16 data writes");
    check(lastReading >= 0, "a data write not prompted by a status reading");
    if (answer == 0) {
      check(lastReading != kBothIdle, "answered a bit while both lines were idle");
      const int expected = lastReading == kLineA ? 1 : 2;
      check(access.value == expected, "wrong answer to a bit");
      check(bitsDone == 0 || readsSinceWrite >= 4, "bit taken without settling reads");
      answer = expected;
      byte = (byte >> 1) | (answer == 1 ? 0x80 : 0);
    } else {
      check(access.value == 3, "answer not followed by 3");
      const int released = answer == 1 ? kLineB : kLineA;
      if ((lastReading & released) != 0)
        ++bitsDone;
      else
        letGo = true;
      answer = 0;
    }
    lastReading = -1;
    readsSinceWrite = 0;
  }
  check(reads <= kMaxReadsPerCall, "more than 20041 status reads");
  if (result >= 0) {
    check(bitsDone == 8 && answer == 0 && !letGo, "a byte returned before its eight bits");
    check(result == byte, "result differs from the bits answered");
    check(readsSinceWrite == 3, "not three settling reads after the last bit");
    check(reads - 8 * kUncountedPerBit <= size_t(kPollLimit), "more than 20000 polls");
  } else {
    // A time-out strikes at exactly the poll after the 20000th, whether it
    // comes while waiting for a bit or for a line to be released.
    check(answer == 0, "a time-out left the answer on the data register");
    const size_t uncounted = bitsDone * kUncountedPerBit + 1;
    check(reads == uncounted + kPollLimit + 1, "time-out not at poll 20001");
  }
}

}  // namespace

void WatchCalls(ScriptedLink& link) {
  watched = &link;
  results.clear();
  link.Port().Accesses().clear();
}

void StopWatching() { watched = nullptr; }

const std::vector<int>& CallResults() { return results; }

int CheckedCall(ScriptedLink& link, const std::function<int()>& call) {
  if (watched != &link) return call();
  std::vector<PortAccess>& accesses = link.Port().Accesses();
  Require(accesses.empty(), "register accesses outside any receive");
  const int result = call();
  CheckCall(accesses, result, link);
  results.push_back(result);
  accesses.clear();
  return result;
}

}  // namespace lumigrab
