// The TI-Nspire on its own USB port: its far end checked against the
// calculator library's own screen call, byte for byte, then the program's
// link run against it through the same library, over the fake libusb this
// program is linked with.
#include <gtest/gtest.h>

#define restrict __restrict
#include <ticalcs.h>
#undef restrict

#include <mutex>

#include "link/direct/CalculatorLibraryLog.h"
#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/LibraryScreenCall.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

// An Nspire on the fake USB port, its far end answering every transfer.
class NspireOnPort : public CalculatorOnUsbPort<NspireCalculator> {
 public:
  explicit NspireOnPort(const NspireEnd& end) : CalculatorOnUsbPort(end.identity, end.screen, end.productName) {}
  ~NspireOnPort() { EXPECT_EQ(Fault(), ""); }
};

TEST(NspireCalculatorEnds, TheLibrarysOwnScreenCallTakesEachScreenByteForByte) {
  RouteCalculatorLibraryLog(std::getenv("LUMIGRAB_VERBOSE") != nullptr);
  for (const NspireEnd& end : NspireEnds()) {
    SCOPED_TRACE(end.name);
    NspireOnPort port(end);
    const LibraryScreen screen = ScreenThroughTheLibraryAlone(end.screen.bytes.size(), CALC_NSPIRE);
    EXPECT_EQ(port.ScreensSent(), 1);
    ASSERT_EQ(screen.code, 0);
    EXPECT_EQ(static_cast<int>(screen.coord.width), 320);
    EXPECT_EQ(static_cast<int>(screen.coord.height), 240);
    EXPECT_EQ(screen.coord.pixel_format,
              end.screen.format == PixelFormat::kGrey4 ? CALC_PIXFMT_GRAY_4 : CALC_PIXFMT_RGB_565_LE);
    EXPECT_TRUE(screen.bytes == end.screen.bytes);
  }
}


// The link names the Nspire there, classic or CX, and hands over its screen
// as the library gives it: the classic's sixteen greys, the CX's colours.
TEST(NspireLink, FetchesEachNspiresScreenAsItIs) {
  RouteCalculatorLibraryLog(false);
  for (const NspireEnd& end : NspireEnds()) {
    SCOPED_TRACE(end.name);
    NspireOnPort port(end);
    DirectLink link(IdentifyingUsbPort());
    link.Open();
    ASSERT_EQ(link.Problem(), "");
    EXPECT_EQ(link.Describe(), "the " + end.name + " on USB");
    for (const CalculatorModel asked : {CalculatorModel::kAuto, CalculatorModel::kNspire}) {
      Screen screen;
      CalculatorModel answered = CalculatorModel::kTi92;
      EXPECT_EQ(FetchScreen(link, asked, 2s, screen, answered), "");
      EXPECT_TRUE(screen == end.screen);
      EXPECT_EQ(answered, CalculatorModel::kNspire);
    }
    EXPECT_EQ(link.Describe(), "the " + end.name + " on USB");
    EXPECT_EQ(port.ScreensSent(), 2);
  }
}

// The far end's run-length code is the one the library undoes: runs and
// units given as they are, for the classic's greys and the CX's colours.
TEST(NspireCalculator, ItsRunLengthCodeIsTheOneTheLibraryUndoes) {
  for (const Screen& screen : {GreyPattern(), GreyPattern(3), ColourPattern(11), ColourPattern(65536)}) {
    const std::vector<uint8_t> code = nspire::NspireRunLengthCode(screen);
    std::vector<uint8_t> undone(screen.bytes.size() + 8, 0xEE);
    const CalcPixelFormat format = screen.format == PixelFormat::kGrey4 ? CALC_PIXFMT_GRAY_4 : CALC_PIXFMT_RGB_565_LE;
    ASSERT_EQ(ticalcs_screen_nspire_rle_uncompress(format, code.data(), static_cast<uint32_t>(code.size()),
                                                   undone.data(), static_cast<uint32_t>(screen.bytes.size())),
              0);
    undone.resize(screen.bytes.size());
    EXPECT_TRUE(undone == screen.bytes);
    EXPECT_LT(code.size(), screen.bytes.size() + screen.bytes.size() / 64);
  }
}

// The PC's side of a version request: the calculator acknowledges it at
// once and sends its answer, and sends nothing more until the PC has
// acknowledged that; a disconnect is acknowledged to the port it names.
TEST(NspireCalculator, SendsEachPacketOnlyOnceTheLastWasAcknowledged) {
  using nspire::NspirePacket;
  NspireCalculator calculator(GreyPattern(), "TI-Nspire", 64);
  std::vector<uint8_t> stream;
  const auto write = [&](const NspirePacket& packet) {
    stream.clear();
    for (const auto& usb : calculator.FromPc(packet.Wire())) stream.insert(stream.end(), usb.begin(), usb.end());
    std::vector<NspirePacket> packets;
    for (size_t at = 0; at + nspire::kHeaderSize <= stream.size();) {
      NspirePacket read;
      read.sourcePort = static_cast<uint16_t>(stream[at + 4] << 8 | stream[at + 5]);
      read.destinationPort = static_cast<uint16_t>(stream[at + 8] << 8 | stream[at + 9]);
      const size_t size = stream[at + 12];
      read.data.assign(stream.begin() + static_cast<long>(at + nspire::kHeaderSize),
                       stream.begin() + static_cast<long>(at + nspire::kHeaderSize + size));
      packets.push_back(read);
      at += nspire::kHeaderSize + size;
    }
    return packets;
  };
  const uint16_t pcPort = 0x8001;
  auto answer = write({nspire::kPcAddress, pcPort, nspire::kCalculatorAddress, nspire::kDeviceInfoPort, 0, 1,
                       {nspire::kVersionCommand}});
  ASSERT_EQ(answer.size(), 2u);
  EXPECT_EQ(answer[0].sourcePort, nspire::kAcknowledgePort);
  EXPECT_EQ(answer[0].destinationPort, pcPort);
  EXPECT_EQ(answer[0].data, (std::vector<uint8_t>{0x40, 0x20}));
  EXPECT_EQ(answer[1].sourcePort, nspire::kDeviceInfoPort);
  ASSERT_EQ(answer[1].data.size(), 111u);
  EXPECT_EQ(answer[1].data[63], 4);  // bits a pixel, after the command byte
  // The screen request is taken, but its answer waits for the acknowledgement.
  answer = write({nspire::kPcAddress, pcPort, nspire::kCalculatorAddress, nspire::kScreenRlePort, 0, 2, {0}});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].sourcePort, nspire::kAcknowledgePort);
  answer = write({nspire::kPcAddress, nspire::kAcknowledgePort, nspire::kCalculatorAddress, nspire::kDeviceInfoPort,
                  0x0A, 2, {0x80, 0x01}});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].sourcePort, nspire::kScreenRlePort);
  EXPECT_EQ(answer[0].data.size(), 14u);  // the screen's header
  answer = write({nspire::kPcAddress, nspire::kDisconnectPort, nspire::kCalculatorAddress, nspire::kDeviceInfoPort, 0,
                  3, {0x80, 0x01}});
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].sourcePort, nspire::kAcknowledgePort);
  EXPECT_EQ(answer[0].destinationPort, pcPort);
  EXPECT_EQ(calculator.Fault(), "");
  EXPECT_EQ(calculator.Asked(), (std::vector<uint16_t>{nspire::kDeviceInfoPort, nspire::kScreenRlePort}));
}

}  // namespace

}  // namespace lumigrab
