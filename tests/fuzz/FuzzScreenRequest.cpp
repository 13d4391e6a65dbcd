// Fuzzes the screen request: whatever the calculator answers (any length,
// ids, commands, checksums, screens of every model's size) comes from the
// input. The first two bytes set up the exchange: the first the model asked
// for (kCalculatorRows, again from the start past its end; auto searches
// with the ready check, the version and every address), the low five bits
// of the second how many bytes the calculator takes before it stops taking
// them (31: all). The rest of the input is what it sends, byte by byte
// whatever the PC says; after it, silence.
// Checks: the exchange ends within its bound, asks for little past the
// input's end, and on failure leaves the picture as it was; on success the
// picture shows the display of a model a link port reaches, at its size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "exchange/linkport/ScreenPackets.h"
#include "tests/support/ByteLinks.h"
#include "tests/fuzz/FuzzCheck.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

// Header silences and drains that may each ask once more after the end: the
// ready check and the drain after it, the version and its drain, the probe
// at each address and the drain after it, and the drain at the end.
constexpr size_t kCallsPastEnd = 14;
// Packets the PC sends at most: the ready check, the version's three, or
// the screen request at each probed address, then the acknowledgement or
// the resends.
constexpr int kMostPackets = 5 + kScreenTries;
// The colour screen comes in as many data packets as it takes, each
// acknowledged or asked again; each holds a header, a byte at least and its
// checksum.
constexpr size_t kSmallestDataPacket = 4 + 1 + 2;
constexpr int kAllSends = 31;

class ScriptedAnswers : public ByteByByteLink {
 public:
  ScriptedAnswers(std::span<const uint8_t> answers, int sendsTaken)
      : answers_(answers), sendsTaken_(sendsTaken) {}

  int Sent() const { return sent_; }

 protected:
  bool SendOne(uint8_t) override {
    ++sent_;
    return sendsTaken_ == kAllSends || sent_ <= sendsTaken_;
  }
  int ReceiveOne(std::chrono::milliseconds) override {
    if (next_ >= answers_.size()) {
      ++callsPastEnd_;
      Require(callsPastEnd_ <= kCallsPastEnd, "asked for bytes again and again past the end");
      return -1;
    }
    return answers_[next_++];
  }

 private:
  std::span<const uint8_t> answers_;
  int sendsTaken_;
  size_t next_ = 0;
  size_t callsPastEnd_ = 0;
  int sent_ = 0;
};

Picture Before() {
  Picture picture(200, 50);  // no model's size
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.At(x, y) = (x + y) % 3 == 0 ? 0x555555 : 0xAAAAAA;
  return picture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const CalculatorRow& asked = kCalculatorRows[data[0] % kCalculatorRows.size()];
  ScriptedAnswers link({data + 2, size - 2}, data[1] & 31);
  static const Picture kBefore = Before();
  Picture picture = kBefore;
  std::string error;
  CalculatorModel answered = CalculatorModel::kAuto;
  const bool arrived = RequestScreen(link, asked.model, picture, error, kAnswerWait, &answered);
  const bool colourPossible =
      asked.model == CalculatorModel::kAuto || asked.model == CalculatorModel::kTi84PlusCse;
  const size_t partsAnswered = colourPossible ? (size - 2) / kSmallestDataPacket * kScreenTries : 0;
  // The link counts bytes; every packet the PC sends is a 4-byte header.
  Require(static_cast<size_t>(link.Sent()) <= 4 * (kMostPackets + partsAnswered),
          "sent more packets than an exchange has");
  if (!arrived) {
    Require(!error.empty(), "a failure without a reason");
    Require(picture == kBefore, "a failed request changed the picture");
    return 0;
  }
  Require(error.empty(), "a success with a reason");
  Require(answered != CalculatorModel::kAuto, "nobody named as the answer");
  Require(asked.model == CalculatorModel::kAuto || answered == asked.model,
          "another model taken for the one asked");
  const CalculatorRow& row = CalculatorRowOf(answered);
  Require(OnLinkPort(row), "a model the link port cannot reach named as the answer");
  Require(picture.Width() == row.visibleWidth && picture.Height() == row.visibleHeight,
          "the picture is not the size of the display that answered");
  for (const uint32_t colour : picture.Pixels())
    Require(colour == kWhite || colour == 0x000000, "a pixel neither black nor white");
  return 0;
}

}  // namespace lumigrab
