// The capture's receiving loop on a virtual cable whose far end, a scripted
// calculator, gives up in the middle of a handshake step and leaves the
// lines as a real one would (a line held, an answer not let go, a line
// taken for a bit of the PC's, a process killed with its line low); the PC
// may have left its own line low too. Whatever was left, the transfer the
// calculator starts afterwards has to arrive whole: a PC that stayed deaf to
// it would leave every later transfer unanswered. Nothing here is timed; a
// hang runs into the generous deadline.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "calculator/CalculatorLoop.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "link/HandshakeLink.h"
#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/ReceiveLoop.h"

namespace lumigrab {

namespace {

using Clock = std::chrono::steady_clock;

// The calculator's end driven step by step: holds lines and waits for the
// PC's, each wait bounded as the calculator's patience is.
class ScriptedCalculator {
 public:
  explicit ScriptedCalculator(const std::string& path) : path_(path) { Attach(); }

  void Attach() {
    std::string error;
    cable_ = VirtualCable::Open(path_, CableEnd::kCalculator, error);
    ASSERT_TRUE(cable_) << error;
  }
  // As SIGKILL leaves it: the claim goes, the lines held stay.
  void Die() { cable_.reset(); }
  VirtualCable& Cable() { return *cable_; }

  void Hold(uint8_t lines) { cable_->SetCalculatorHeld(lines); }
  // Waits until ready(lines) or the patience runs out; true when ready.
  bool WaitFor(const std::function<bool(LineLevels)>& ready,
               std::chrono::milliseconds patience = std::chrono::milliseconds(1500)) {
    const auto until = Clock::now() + patience;
    for (;;) {
      const CableWord word = cable_->Word();
      if (ready(word.Lines())) return true;
      const auto now = Clock::now();
      if (now >= until) return false;
      cable_->WaitForChange(word, std::min<Clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
  }
  // Sends the bits of a transfer's first `bits` bits as the calculator does.
  void SendBits(const std::vector<uint8_t>& bytes, int bits) {
    for (int bit = 0; bit < bits; ++bit) {
      const bool one = (bytes[bit / 8] >> (bit % 8)) & 1;
      Hold(one ? kHoldB : kHoldA);
      if (!WaitFor([one](LineLevels l) { return one ? !l.aHigh : !l.bHigh; })) return;
      Hold(0);
      if (!WaitFor([](LineLevels l) { return l.aHigh && l.bHigh; })) return;
    }
  }

 private:
  std::string path_;
  std::unique_ptr<VirtualCable> cable_;
};

// How the calculator gives up, in the middle of the second byte's fourth bit.
enum class GiveUp {
  kHoldingUnanswered,  // its line held for longer than the PC waits, then let go
  kAnswerNotLetGo,     // the PC answered; it keeps its line past the PC's patience
  kTakesTheAnswerForABit,  // gave up; then, listening, answers the PC's held answer
  kKilledHolding,      // the process dies with its line low; a new one starts
};

struct Case {
  const char* name;
  GiveUp giveUp;
  uint16_t pcLeftHolding;  // what the PC's data register holds as it starts
};

TEST(CableGiveUp, TheNextTransferArrivesWholeWhateverWasLeftHeld) {
  const Picture screen = SampleScreens().at(1).picture;
  const std::vector<uint8_t> whole = EncodeTransfer(screen, 1);
  const Case cases[] = {
      {"line held unanswered", GiveUp::kHoldingUnanswered, kReleased},
      {"answer not let go", GiveUp::kAnswerNotLetGo, kReleased},
      {"the PC's answer taken for a bit", GiveUp::kTakesTheAnswerForABit, kReleased},
      {"killed holding its line", GiveUp::kKilledHolding, kReleased},
      {"the PC's line A left low", GiveUp::kHoldingUnanswered, kHoldLineA},
      {"the PC's line B left low", GiveUp::kKilledHolding, kHoldLineB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder / "cable";
    ScriptedCalculator calculator(path);
    std::string error;
    auto pcEnd = VirtualCable::Open(path, CableEnd::kPc, error);
    ASSERT_TRUE(pcEnd) << error;
    VirtualCableRegisters registers(std::move(pcEnd));
    HandshakeLink link(registers);
    link.SelectPort(0);
    link.WritePort(kLpt1Data, c.pcLeftHolding);

    const std::atomic<bool> stop{false};
    CalculatorLoop::Result sent;
    std::thread far([&] {
      calculator.Cable().StartTransfer();
      calculator.SendBits(whole, 8 + 3);  // the first byte, three bits of the second
      const bool one = (whole[1] >> 3) & 1;
      const auto answered = [one](LineLevels l) { return one ? !l.aHigh : !l.bHigh; };
      switch (c.giveUp) {
        case GiveUp::kHoldingUnanswered:
          calculator.Hold(one ? kHoldB : kHoldA);
          std::this_thread::sleep_for(std::chrono::seconds(2));
          calculator.Hold(0);
          break;
        case GiveUp::kAnswerNotLetGo:
          calculator.Hold(one ? kHoldB : kHoldA);
          calculator.WaitFor(answered);
          std::this_thread::sleep_for(std::chrono::seconds(2));
          calculator.Hold(0);
          break;
        case GiveUp::kTakesTheAnswerForABit: {
          calculator.Hold(one ? kHoldB : kHoldA);
          calculator.WaitFor(answered);
          // Gave up just as the answer came; listening again, it takes the
          // PC's answer, still held, for a bit and answers on the other line.
          const bool pcHoldsA = one;
          calculator.Hold(pcHoldsA ? kHoldB : kHoldA);
          calculator.WaitFor([pcHoldsA](LineLevels l) { return pcHoldsA ? l.aHigh : l.bHigh; });
          calculator.Hold(0);
          break;
        }
        case GiveUp::kKilledHolding:
          calculator.Hold(one ? kHoldB : kHoldA);
          calculator.WaitFor(answered);
          calculator.Die();
          std::this_thread::sleep_for(std::chrono::seconds(2));
          calculator.Attach();
          break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      CalculatorLoop loop(calculator.Cable());
      sent = loop.Send(whole, stop);
    });

    CutOff cutOff;
    cutOff.deadline = Clock::now() + std::chrono::seconds(60);
    std::ostringstream log;
    std::vector<Picture> taken;
    const ReceiveEnd end = ReceivePictures(
        link, cutOff, log, HeadlessView::Sleep,
        [&](const Picture& picture) {
          taken.push_back(picture);
          return true;
        },
        [&] { return !taken.empty(); });
    // The calculator ends on its own: it sees the last answer let go, or,
    // with no PC answering, gives up.
    far.join();
    EXPECT_EQ(end, ReceiveEnd::kEnough) << log.str();
    EXPECT_EQ(sent.outcome, CalculatorLoop::Outcome::kSent) << log.str();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front(), NearestGreys(screen, 1));
  }
}

}  // namespace

}  // namespace lumigrab
