// The SilverLink through the real cable library, over a fake libusb whose far
// end this test plays: bytes both ways in the cable's 32-byte packets.
#include <gtest/gtest.h>

#include "link/cable/LibraryCable.h"
#include "tests/support/FakeUsbFarEnd.h"

namespace {

using namespace std::chrono_literals;

TEST(UsbCableTest, BytesCrossBothWaysInPackets) {
  FakeUsbFarEnd device(0xe001);
  std::vector<uint8_t> written;
  device.onWrite = [&](const std::vector<uint8_t>& bytes) {
    written.insert(written.end(), bytes.begin(), bytes.end());
  };
  LibraryCable cable(ByteCableModel::kSilverLink, "");
  ASSERT_EQ(cable.Open(), "");
  std::vector<uint8_t> out(70);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(cable.Send(out), "");
  EXPECT_EQ(written, out);
  device.Send(out);
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t byte = 0;
    ASSERT_EQ(cable.Receive(byte, 500ms), ByteCable::Result::kByte) << i;
    EXPECT_EQ(byte, out[i]);
  }
  uint8_t byte = 0;
  EXPECT_EQ(cable.Receive(byte, 100ms), ByteCable::Result::kTimeOut);
}

}  // namespace
