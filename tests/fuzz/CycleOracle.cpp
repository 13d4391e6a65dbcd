/*
 * Derives the expected outcome of a cycle from its receive results alone, where a negative result
 * is a byte that timed out. AcceptedLayers judges the three header bytes, and the other functions
 * build on its answer. An accepted header fixes the transfer's length, from which follow the
 * number of calls, the event lines and whether the picture is kept, cleared or painted.
 */
#include "tests/fuzz/CycleOracle.h"

#include <algorithm>

namespace lumigrab {

namespace {

constexpr int kLayerBytes = kPictureWidth * kPictureHeight / 8;
constexpr size_t kHeaderBytes = 3;
// Differs from the -1 of a time-out, so a header byte that was requested and lost can be told from
// one never requested.
constexpr int kNeverAsked = -2;

int Result(const std::vector<int>& results, size_t index) {
  return index < results.size() ? results[index] : kNeverAsked;
}

size_t TransferBytes(int layers) { return kHeaderBytes + size_t(layers) * kLayerBytes; }

// Index of the first layer byte that timed out, or the end of the transfer.
size_t FirstLayerFailure(const std::vector<int>& results, int layers) {
  // Short results without a time-out also return the full length, which is why TransferComplete
  // compares the size as well.
  const size_t end = std::min(results.size(), TransferBytes(layers));
  for (size_t i = kHeaderBytes; i < end; ++i)
    if (results[i] < 0) return i;
  return TransferBytes(layers);
}

std::string Receiving(int layers) {
  return "status: Recieving a " + std::to_string(layers) + " layer picture...";
}

// The grey a pixel gets from its bits, by the weighted sums: two layers weigh
// 2 and 1 in steps of 85, three layers weigh 4, 1 and 2 in steps of 36, all
// three set is black. 255 means not painted.
int Grey(int layers, int a, int b, int c) {
  if (layers == 1) return a ? 0 : 255;
  if (layers == 2) return 255 - 85 * (2 * a + b);
  // The weighted sum would give 255 - 36 * 7 = 3 here, not black. Other mixes follow it: a and c
  // set give 255 - 36 * 6 = 39, or 0x27.
  if (a && b && c) return 0;
  return 255 - 36 * (4 * a + b + 2 * c);
}

}  // namespace

int AcceptedLayers(const std::vector<int>& results) {
  const int b0 = Result(results, 0), b1 = Result(results, 1), b2 = Result(results, 2);
  if (b0 < 0 || b2 == kNeverAsked) return 0;
  const bool oneLayer = b0 == 'D' && b1 == 'S' && b2 == 1;
  // The first two bytes matter only for one layer: results 'D', -1, 2 are still accepted as two
  // layers.
  return oneLayer || b2 == 2 || b2 == 3 ? b2 : 0;
}

bool TransferComplete(const std::vector<int>& results) {
  const int layers = AcceptedLayers(results);
  return layers > 0 && results.size() == TransferBytes(layers) &&
         FirstLayerFailure(results, layers) == TransferBytes(layers);
}

size_t ExpectedCalls(const std::vector<int>& results) {
  if (Result(results, 0) < 0) return 1;
  const int layers = AcceptedLayers(results);
  if (layers == 0) return kHeaderBytes;
  const size_t failure = FirstLayerFailure(results, layers);
  // The cycle stops at the byte that timed out, and that call counts too: a failure at index 10
  // means 11 calls.
  return failure < TransferBytes(layers) ? failure + 1 : TransferBytes(layers);
}

std::vector<std::string> ExpectedEvents(const std::vector<int>& results) {
  std::vector<std::string> events = {"timer off"};
  const auto showResult = [&events](const std::string& status) {
    events.insert(events.end(),
                  {status, "repaint", "pause 1500", "status: Waiting to recieve..."});
  };
  const int layers = AcceptedLayers(results);
  // A time-out on the very first byte shows nothing, leaving just "timer off" and "timer on".
  if (Result(results, 0) >= 0 && layers == 0) showResult("status: Error recieving picture");
  if (layers > 0) {
    events.insert(events.end(), {Receiving(layers), "clear", "repaint"});
    if (!TransferComplete(results)) {
      showResult("status: Error recieving picture");
    } else {
      // Any set bit darkens its pixel below 255, so one nonzero layer byte is enough for a paint
      // event, while all-zero layers give none.
      const bool anyBit = std::any_of(results.begin() + kHeaderBytes, results.end(),
                                      [](int byte) { return byte != 0; });
      if (anyBit) events.push_back("paint");
      showResult(Receiving(layers) + "Done");
    }
  }
  events.push_back("timer on");
  return events;
}

Picture ExpectedPicture(const std::vector<int>& results, const Picture& before) {
  const int layers = AcceptedLayers(results);
  if (layers == 0) return before;
  Picture picture;  // white: cleared when the header was accepted
  if (!TransferComplete(results)) return picture;
  const auto bit = [&results](int layer, int pixel) {
    // Layers lie one after another, with the leftmost pixel in the top bit: pixel 10 is in byte 1
    // of its layer, shifted down by 5.
    return (results[kHeaderBytes + layer * kLayerBytes + pixel / 8] >> (7 - pixel % 8)) & 1;
  };
  for (int p = 0; p < kPictureWidth * kPictureHeight; ++p) {
    const int a = bit(0, p);
    const int b = layers >= 2 ? bit(1, p) : 0;
    const int c = layers >= 3 ? bit(2, p) : 0;
    const int grey = Grey(layers, a, b, c);
    // Multiplying copies the grey into all three colour bytes: 85 becomes 0x555555.
    if (grey != 255) picture.Pixels()[p] = uint32_t(grey) * 0x010101;
  }
  return picture;
}

}  // namespace lumigrab
