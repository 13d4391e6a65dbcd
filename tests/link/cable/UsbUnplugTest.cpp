// The SilverLink pulled out, idle or in the middle of a transfer: the link
// says it was unplugged, shows nothing of the cut transfer, and is open again
// once the cable is back, by itself or when its entry is chosen again.
#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/link/cable/UsbCableFixture.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using usb_cable_test::UsbCableTest;

constexpr const char* kUnplugged = "the SilverLink cable was unplugged";

struct Unplugging {
  const char* name;
  int bytesBefore;  // of a two-layer transfer sent before the cable goes; -1: idle
};

class UsbUnplugTest : public UsbCableTest, public ::testing::WithParamInterface<Unplugging> {
 protected:
  void PullOut() {
    const Unplugging unplugging = GetParam();
    if (unplugging.bytesBefore < 0) {
      device_.Unplug();
      return;
    }
    std::vector<uint8_t> cut = EncodeTransfer(SampleScreens()[1].picture, 2);
    cut.resize(static_cast<size_t>(unplugging.bytesBefore));
    device_.Send(cut);
    device_.UnplugOnRead();
  }
  // A whole picture over the cable, as the calculator sends it next.
  void ExpectAWholePicture() {
    const Picture screen = SampleScreens()[2].picture;
    device_.Send(EncodeTransfer(screen, 3));
    ASSERT_TRUE(CycleUntilShown("Recieving a 3 layer picture...Done"));
    EXPECT_EQ(view_.picture, NearestGreys(screen, 3));
  }
};

TEST_P(UsbUnplugTest, IsReportedAndTheCableOpensAgainByItselfOnceBack) {
  PullOut();
  ASSERT_TRUE(CycleUntil([this] { return !LostLinkText().empty(); }));
  EXPECT_EQ(LostLinkText(), kUnplugged);
  EXPECT_EQ(Count("Recieving a 2 layer picture...Done"), 0u);
  if (GetParam().bytesBefore > 3) {
    EXPECT_EQ(Count("Error recieving picture"), 1u) << "the cut transfer";
  }
  // Away, it stays lost however often it is read, and tried again only now
  // and then.
  for (int tick = 0; tick < 50; ++tick) Cycle();
  EXPECT_EQ(LostLinkText(), kUnplugged);
  EXPECT_EQ(device_.Opens(), opensAtStart_);

  device_.PlugIn();
  ASSERT_TRUE(CycleUntil([this] { return LostLinkText().empty(); }));
  EXPECT_GT(device_.Opens(), opensAtStart_);
  EXPECT_EQ(Problem(), "");
  ExpectAWholePicture();
}

TEST_P(UsbUnplugTest, OpeningAgainOpensTheCableOnceBack) {
  PullOut();
  ASSERT_TRUE(CycleUntil([this] { return !LostLinkText().empty(); }));
  // Chosen while still away: the opening says why, as at the start.
  Connect();
  EXPECT_EQ(Problem(), "no SilverLink cable is plugged in (no USB device 0451:e001)");
  EXPECT_EQ(LostLinkText(), "");

  device_.PlugIn();
  Connect();
  EXPECT_EQ(Problem(), "");
  EXPECT_EQ(LostLinkText(), "");
  ExpectAWholePicture();
}

INSTANTIATE_TEST_SUITE_P(Moments, UsbUnplugTest,
                         ::testing::Values(Unplugging{"Idle", -1}, Unplugging{"InTheHeader", 2},
                                           Unplugging{"InTheLayers", 3 + 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace lumigrab
