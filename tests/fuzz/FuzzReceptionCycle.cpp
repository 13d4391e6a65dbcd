// Fuzzes one reception cycle on a port whose line states come from the input
// (a set-up byte, then LineScript records). Besides the checks on every
// ReceiveByte call, the cycle must ask for just the bytes the transfer format
// calls for, show just the events that follow from what it received, turn
// the timer on again, and leave the earlier picture untouched, cleared, or
// painted exactly as the received layers say.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/ByteCallCheck.h"
#include "tests/fuzz/CheckingView.h"
#include "tests/fuzz/CycleOracle.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/ScriptedPort.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// What the window shows from an earlier cycle: a colour no layer count paints,
// so a picture left alone can be told from a cleared one.
constexpr uint32_t kEarlierPicture = 0x808080;

std::string Lines(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& event : events) text += "\n  " + event;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptedLink link({data, size});
  WatchCalls(link);
  // Painting may start only once every byte is in; no byte may be asked for
  // afterwards either, which the count of calls below shows.
  bool painting = false;
  CheckingView view([&painting] {
    if (painting) return;
    painting = true;
    Require(TransferComplete(CallResults()), "painting before the whole transfer arrived");
  });
  view.Shown().Fill(kEarlierPicture);
  const Picture before = view.Shown();

  ReceptionCycle(view, link);

  const std::vector<int>& results = CallResults();
  Require(results.size() == ExpectedCalls(results),
          "asked for " + std::to_string(results.size()) + " bytes, the format calls for " +
              std::to_string(ExpectedCalls(results)));
  const std::vector<std::string> expected = ExpectedEvents(results);
  Require(view.Events() == expected,
          "events" + Lines(view.Events()) + "\nexpected" + Lines(expected));
  Require(view.TimerRunning(), "timer left off");
  Require(view.Shown() == ExpectedPicture(results, before), "picture differs from the layers");
  StopWatching();
  return 0;
}

}  // namespace lumigrab
