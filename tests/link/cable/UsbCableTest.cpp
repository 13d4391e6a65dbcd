// The SilverLink through the real cable library, over a fake libusb whose far
// end this test plays: bytes both ways in the cable's 32-byte packets, grey
// transfers pixel for pixel however the cable's reads come back, and a read
// that times out inside a transfer.
#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "chooser/LinkKinds.h"
#include "image/LayerEncoding.h"
#include "link/cable/LibraryCable.h"
#include "tests/link/cable/UsbCableFixture.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using usb_cable_test::UsbCableTest;

TEST(UsbCable, BytesCrossBothWaysInPackets) {
  FakeUsbFarEnd device(0xe001);
  std::vector<std::vector<uint8_t>> written;
  device.onWrite = [&](const std::vector<uint8_t>& bytes) { written.push_back(bytes); };
  LibraryCable cable(RowOf(LinkKind::kSilverLink).cable, "");
  ASSERT_EQ(cable.Open(), "");
  std::vector<uint8_t> out(70);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(cable.Send(out), "");
  std::vector<uint8_t> joined;
  for (const auto& transfer : written) joined.insert(joined.end(), transfer.begin(), transfer.end());
  EXPECT_EQ(joined, out);

  device.Send(out);  // three packets, the last one short
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t byte = 0;
    ASSERT_EQ(cable.Receive(byte, 500ms), ByteCable::Result::kByte) << i;
    EXPECT_EQ(byte, out[i]) << i;
  }
  uint8_t byte = 0;
  EXPECT_EQ(cable.Receive(byte, 100ms), ByteCable::Result::kTimeOut);
  EXPECT_FALSE(cable.Unplugged());
}

// With the fake library loaded, the program's own look for the cable goes to
// the fixture's trees, which follow the plug.
TEST(UsbCable, TheCheckSeesTheFakesDevice) {
  FakeUsbFarEnd device(0xe001);
  const UsbPaths paths = SystemUsbPaths();
  EXPECT_EQ(paths.sysRoot, device.Folder() + "/sys");
  EXPECT_EQ(paths.devRoot, device.Folder() + "/dev");
  EXPECT_EQ(UsbCableProblem(paths), "");
  device.Unplug();
  EXPECT_EQ(UsbCableProblem(paths), "no SilverLink cable is plugged in (no USB device 0451:e001)");
  device.PlugIn();
  EXPECT_EQ(UsbCableProblem(paths), "");
}

// How the cable's reads hand the transfer over.
struct Delivery {
  const char* name;
  int layers;
  int emptyEvery;  // an empty read after every this many packets; 0: none
};

class UsbTransferTest : public UsbCableTest, public ::testing::WithParamInterface<Delivery> {};

// The real cable now and then completes a read with nothing in it and no
// time-out; that is no end of the transfer.
TEST_P(UsbTransferTest, ArrivesPixelForPixel) {
  const Delivery delivery = GetParam();
  const Picture screen = SampleScreens()[static_cast<size_t>(delivery.layers - 1)].picture;
  const std::vector<uint8_t> bytes = EncodeTransfer(screen, delivery.layers);
  if (delivery.emptyEvery == 0) {
    device_.Send(bytes);
  } else {
    const size_t step = static_cast<size_t>(FakeUsbFarEnd::kPacketSize * delivery.emptyEvery);
    for (size_t at = 0; at < bytes.size(); at += step) {
      if (at > 0) device_.SendPacket({});
      device_.Send({bytes.begin() + static_cast<long>(at),
                    bytes.begin() + static_cast<long>(std::min(bytes.size(), at + step))});
    }
  }
  const std::string receiving = "Recieving a " + std::to_string(delivery.layers) + " layer picture...";
  ASSERT_TRUE(CycleUntilShown(receiving + "Done"));
  EXPECT_EQ(view_.picture, NearestGreys(screen, delivery.layers));
  EXPECT_EQ(Count("Error recieving picture"), 0u);
  if (delivery.emptyEvery != 0) {
    EXPECT_GT(device_.EmptyReads(), 0);
  }
  EXPECT_TRUE(device_.AllRead());
  EXPECT_EQ(LostLinkText(), "");
}

INSTANTIATE_TEST_SUITE_P(Deliveries, UsbTransferTest,
                         ::testing::Values(Delivery{"OneLayer", 1, 0}, Delivery{"TwoLayers", 2, 0},
                                           Delivery{"ThreeLayers", 3, 0},
                                           Delivery{"OneLayerEmptyReads", 1, 1},
                                           Delivery{"ThreeLayersEmptyReads", 3, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

// The calculator stops sending in the middle: the read waits its whole time
// and times out. The transfer fails, nothing of it is shown, and the next
// one arrives whole over the same cable.
TEST_F(UsbCableTest, AReadTimeOutInsideATransferFailsItAndTheNextArrivesWhole) {
  std::vector<uint8_t> cut = EncodeTransfer(SampleScreens()[1].picture, 2);
  cut.resize(3 + 2000);
  device_.Send(cut);
  device_.TimeOutRead();
  ASSERT_TRUE(CycleUntilShown("Error recieving picture"));
  EXPECT_EQ(Count("Recieving a 2 layer picture...Done"), 0u);
  // The calculator sends again once the line has been quiet: the PC has
  // thrown away what might have been left of the first by then.
  Cycle();

  const Picture next = SampleScreens()[2].picture;
  device_.Send(EncodeTransfer(next, 3));
  ASSERT_TRUE(CycleUntilShown("Recieving a 3 layer picture...Done"));
  EXPECT_EQ(view_.picture, NearestGreys(next, 3));
  EXPECT_EQ(LostLinkText(), "");
  EXPECT_EQ(device_.Opens(), opensAtStart_) << "the cable was opened again";
}

}  // namespace

}  // namespace lumigrab
