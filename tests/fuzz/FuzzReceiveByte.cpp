// Fuzzes byte reception on its own: ReceiveByte is called over and over on a
// port whose line states come from the input (a set-up byte, then LineScript
// records) until the script is used up, then once more on the idle lines,
// where it must time out. ByteCallCheck checks every call.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/ByteCallCheck.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/ScriptedPort.h"

namespace lumigrab {

namespace {

// Without a usable pair nothing is read, so the script never runs out.
constexpr int kCallsWithoutPair = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptedLink link({data, size});
  WatchCalls(link);
  if (!link.PairReady()) {
    for (int i = 0; i < kCallsWithoutPair; ++i) link.ReceiveByte(ByteWait::NextByte());
  } else {
    // Every call reads at least once, so this ends with the script.
    while (!link.Port().Exhausted()) link.ReceiveByte(ByteWait::NextByte());
  }
  Require(link.ReceiveByte(ByteWait::NextByte()) == -1, "a byte received from idle lines");
  StopWatching();
  return 0;
}

}  // namespace lumigrab
