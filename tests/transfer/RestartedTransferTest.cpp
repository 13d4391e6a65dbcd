// A calculator that gives a transfer up and starts another while the PC is
// still waiting in the first, on registers that say which transfer the
// calculator is in (as a virtual cable's counter does): the first is an
// error, never a picture made of both, and the second arrives whole. The
// model takes one step per register access, so every case is exact.
#include <algorithm>

#include <gtest/gtest.h>

#include "calculator/ModelRegisters.h"
#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "link/HandshakeLink.h"
#include "tests/support/Fakes.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// Starts `next` in place of the transfer in progress once `bytes` of it are
// sent and `accesses` more register accesses have passed, counting it first
// as the calculator's end of a virtual cable does.
class RestartingModel : public ModelRegisters {
 public:
  RestartingModel(size_t bytes, int accesses, std::vector<uint8_t> next)
      : bytes_(bytes), accesses_(accesses), next_(std::move(next)) {}

  uint16_t Read(uint16_t address) override {
    if (!restarted_ && Calculator().BytesSent() >= bytes_ && accesses_-- <= 0) {
      restarted_ = true;
      ++transfer_;
      Calculator().Send(next_);
    }
    return ModelRegisters::Read(address);
  }
  uint32_t TransferNumber() const override { return transfer_; }
  bool Restarted() const { return restarted_; }

 private:
  size_t bytes_;
  int accesses_;
  std::vector<uint8_t> next_;
  bool restarted_ = false;
  uint32_t transfer_ = 7;  // whatever it was before
};

size_t DoneCount(const RecordingView& view) {
  size_t done = 0;
  for (const std::string& event : view.events) done += event.ends_with(kDoneSuffix);
  return done;
}

TEST(RestartedTransfer, IsAnErrorAndTheNextArrivesWhole) {
  const DemoPicture screen = SampleScreens().at(2);
  const std::vector<uint8_t> whole = EncodeTransfer(screen.picture, 3);
  // The first transfer is all black, so a picture joined from both would show.
  std::vector<uint8_t> first = {68, 83, 3};
  first.resize(whole.size(), 0xFF);
  struct Case {
    size_t bytes;  // of the first transfer sent before the restart
    int accesses;  // then this many register accesses, into the next byte
  };
  // In the header, between bytes, and at several places inside a byte.
  const Case cases[] = {{1, 0}, {2, 11}, {3, 0}, {1000, 5}, {1000, 23}, {5000, 40}, {11000, 77}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + std::to_string(c.accesses) + " accesses");
    RestartingModel model(c.bytes, c.accesses, whole);
    HandshakeLink link(model);
    link.SelectPort(0);
    model.Calculator().Send(first);

    RecordingView view;
    ReceptionCycle(view, link);
    ASSERT_TRUE(model.Restarted());
    EXPECT_EQ(view.status, kWaitingText);
    EXPECT_EQ(DoneCount(view), 0u);
    EXPECT_NE(std::find(view.events.begin(), view.events.end(), "status: " + kErrorText),
              view.events.end());
    EXPECT_TRUE(link.AnotherTransferStarted());

    ReceptionCycle(view, link);
    EXPECT_EQ(DoneCount(view), 1u);
    EXPECT_EQ(view.picture, NearestGreys(screen.picture, 3));
    EXPECT_FALSE(link.AnotherTransferStarted());
  }
}

}  // namespace

}  // namespace lumigrab
