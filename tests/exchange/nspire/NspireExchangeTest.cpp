// The TI-Nspire's screenshot as the program speaks it (exchange/nspire/
// NspireScreen.h) over the cable library's raw calls and the fake libusb:
// the same screen as the calculator library's own call from the same far
// end, and answers that go wrong in each way told in words, with no screen
// handed over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/direct/CalculatorLibrary.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "exchange/nspire/NspirePackets.h"
#include "exchange/nspire/NspireScreen.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/LibraryScreenCall.h"
#include "tests/support/NavNetReseal.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using Wire = std::vector<uint8_t>;

uint16_t Big16(const Wire& wire, size_t at) { return static_cast<uint16_t>(wire[at] << 8 | wire[at + 1]); }

// Whether the packet is the calculator's data from service starting with command.
bool Is(const Wire& wire, uint16_t service, uint8_t command) {
  return wire.size() > navnet::kHeaderSize && Big16(wire, 4) == service && wire[navnet::kHeaderSize] == command;
}

// An Nspire whose every packet to the PC passes through change on its way
// (the bytes on the wire, header and data), then goes out in USB packets as
// the calculator's own would.
class TamperedNspire {
 public:
  using Packet = NspireCalculator::Packet;
  using Change = std::function<void(Wire&)>;

  TamperedNspire(Change change, Screen screen, std::string productName, size_t packetSize)
      : change_(std::move(change)), calculator_(std::move(screen), std::move(productName), packetSize),
        packetSize_(packetSize) {}

  std::vector<Packet> FromPc(std::span<const uint8_t> transfer) {
    for (const Packet& usb : calculator_.FromPc(transfer)) stream_.insert(stream_.end(), usb.begin(), usb.end());
    std::vector<Packet> out;
    while (stream_.size() >= navnet::kHeaderSize && stream_.size() >= navnet::kHeaderSize + stream_[12]) {
      const auto end = stream_.begin() + static_cast<long>(navnet::kHeaderSize + stream_[12]);
      Wire wire(stream_.begin(), end);
      stream_.erase(stream_.begin(), end);
      change_(wire);
      for (size_t at = 0; at < wire.size(); at += packetSize_)
        out.emplace_back(wire.begin() + static_cast<long>(at),
                         wire.begin() + static_cast<long>(std::min(wire.size(), at + packetSize_)));
      if (wire.size() % packetSize_ == 0) out.emplace_back();
    }
    return out;
  }
  NspireCalculator& Calculator() { return calculator_; }
  int ScreensSent() const { return calculator_.ScreensSent(); }
  const std::string& Fault() const { return calculator_.Fault(); }

 private:
  Change change_;
  NspireCalculator calculator_;
  size_t packetSize_;
  Wire stream_;  // what the calculator sent that is no whole packet yet
};

// Our exchange on the calculator's port, as the link opens it.
int ScreenThroughOurExchange(Screen& screen, int fetches) {
  UsbCalculatorPort port;
  if (!port.Open().empty()) return -1;
  int code = 0;
  for (int i = 0; i < fetches && code == 0; ++i) code = ReceiveNspireScreen(port, screen);
  return code;
}

TEST(NspireExchange, GivesTheSameScreenAsTheLibrarysOwnCallFromTheSameFarEnd) {
  RouteCalculatorLibraryLog(false);
  for (const NspireEnd& end : NspireEnds()) {
    SCOPED_TRACE(end.name);
    CalculatorOnUsbPort<NspireCalculator> port(end.identity, end.screen, end.productName);
    const LibraryScreen theirs = ScreenThroughTheLibraryAlone(end.screen.bytes.size(), CALC_NSPIRE);
    ASSERT_EQ(theirs.code, 0);
    Screen ours;
    // Twice on one cable: the second session starts where the first left off.
    ASSERT_EQ(ScreenThroughOurExchange(ours, 2), 0);
    EXPECT_EQ(ours.width, static_cast<int>(theirs.coord.width));
    EXPECT_EQ(ours.height, static_cast<int>(theirs.coord.height));
    EXPECT_EQ(ours.format == PixelFormat::kRgb565, theirs.coord.pixel_format == CALC_PIXFMT_RGB_565_LE);
    EXPECT_TRUE(ours.bytes == theirs.bytes);
    EXPECT_TRUE(ours == end.screen);
    EXPECT_EQ(port.ScreensSent(), 3);
    EXPECT_EQ(port.Fault(), "");
  }
}

const std::string kNotAScreen = "the TI-Nspire's answer was not a screen";
const std::string kUnknownScreen =
    "the TI-Nspire sent a screen of a size or kind the calculator library does not know for it";

// Each answer that goes wrong is told in words, and hands over no screen:
// the calculator's packets are changed on their way to the PC.
// The longest code that fills the screen (each unit repeated once on its
// own) is taken for the classic's greys and the CX's colours; one byte more
// is refused, and the next request starts clean.
TEST(NspireExchange, TheLongestCodeOfEachScreenIsTakenAndOneByteMoreIsNot) {
  RouteCalculatorLibraryLog(false);
  for (const NspireEnd& end : NspireEnds()) {
    SCOPED_TRACE(end.name);
    EXPECT_EQ(LongestNspireCode(end.screen.width, end.screen.height, end.screen.format),
              end.screen.bytes.size() / (end.screen.format == PixelFormat::kRgb565 ? 4 : 1) *
                  (end.screen.format == PixelFormat::kRgb565 ? 5 : 2));
    CalculatorOnUsbPort<NspireCalculator> port(end.identity, end.screen, end.productName);
    DirectLink link(IdentifyingUsbPort());
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    port.Set([](NspireCalculator& calculator) { calculator.CodeEachUnitAlone(); });
    ASSERT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered), "");
    EXPECT_TRUE(screen == end.screen);
    port.Set([](NspireCalculator& calculator) { calculator.CodeEachUnitAlone(1); });
    EXPECT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered),
              "the " + end.name + "'s answer was not a screen");
    port.Set([](NspireCalculator& calculator) { calculator.CodeEachUnitAlone(); });
    screen = {};
    ASSERT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered), "");
    EXPECT_TRUE(screen == end.screen);
    EXPECT_EQ(port.Fault(), "");
  }
}

TEST(NspireExchange, EachMalformedAnswerIsToldInWords) {
  RouteCalculatorLibraryLog(false);
  const auto header = [](const std::function<void(Wire&)>& edit) {
    return [edit](Wire& w) {
      if (!Is(w, navnet::kScreenRlePort, 0x04)) return;
      edit(w);
      Reseal(w);
    };
  };
  const auto announceCodeSize = [](int more) {
    return [more](Wire& w) {
      const uint32_t size = (uint32_t{w[17]} << 24 | uint32_t{w[18]} << 16 | uint32_t{w[19]} << 8 | w[20]) + more;
      for (int i = 0; i < 4; ++i) w[17 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    };
  };
  bool firstCode = true;
  const struct {
    const char* name;
    TamperedNspire::Change change;
    std::function<void(NspireCalculator&)> setUp;
    std::string reason;
  } cases[] = {
      // Its rest then read as a header ends on a full USB packet, after
      // which the cable library reads a whole USB packet more into the
      // buffer it was handed: that must not be the header's 16 bytes.
      {"a version answer claiming 255 data bytes",
       [](Wire& w) {
         if (!Is(w, navnet::kDeviceInfoPort, 0x01)) return;
         w[12] = 255;
         w.resize(navnet::kHeaderSize + 255, 0x10);
         Reseal(w);
       },
       {}, kNotAScreen},
      {"a version answer too short to tell the bits a pixel",
       [](Wire& w) {
         if (!Is(w, navnet::kDeviceInfoPort, 0x01)) return;
         w.resize(navnet::kHeaderSize + 40);
         w[12] = 40;
         Reseal(w);
       },
       {}, kNotAScreen},
      {"a screen header whose data checksum is off", [](Wire& w) { if (Is(w, navnet::kScreenRlePort, 0x04)) w[21] ^= 1; },
       {}, kNotAScreen},
      {"a code packet whose header sum is off",
       [&firstCode](Wire& w) {
         if (Is(w, navnet::kScreenRlePort, 0x05) && firstCode) w[15] ^= 0x5A;
         if (Is(w, navnet::kScreenRlePort, 0x05)) firstCode = false;
       },
       {}, kNotAScreen},
      {"a screen header without its mark", header([](Wire& w) { w[0] = 0; }), {}, kNotAScreen},
      {"a screen header from another service", header([](Wire& w) { w[5] = 0x21; }), {}, kNotAScreen},
      {"a screen header too short for the size", header([](Wire& w) { w.resize(26); w[12] = 10; }), {}, kNotAScreen},
      {"a code shorter than announced", header(announceCodeSize(7)), {}, kNotAScreen},
      {"a code longer than announced", header(announceCodeSize(-7)), {}, kNotAScreen},
      {"a code running past the screen announced", header([](Wire& w) { w[28] = 239; }), {}, kUnknownScreen},
      {"a code stopping short of the screen announced", {},
       [](NspireCalculator& n) {
         n.SetScreen({320, 200, PixelFormat::kGrey4, std::vector<uint8_t>(160 * 200, 0x3C)});
         n.AnnounceSize(320, 240);
       },
       kUnknownScreen},
      {"a refusal of the screen request", header([](Wire& w) { w.resize(18); w[12] = 2; w[16] = 0xFF; w[17] = 0x12; }),
       {}, "the TI-Nspire refused the screen request (its error 18)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    firstCode = true;
    const NspireEnd end = NspireEnds()[0];
    const TamperedNspire::Change change = c.change ? c.change : [](Wire&) {};
    CalculatorOnUsbPort<TamperedNspire> port(end.identity, change, end.screen, end.productName);
    if (c.setUp) port.Set([&](TamperedNspire& t) { c.setUp(t.Calculator()); });
    DirectLink link(IdentifyingUsbPort());
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    EXPECT_EQ(FetchScreen(link, CalculatorModel::kNspire, 500ms, screen, answered), c.reason);
    EXPECT_EQ(screen, Screen{});
  }
}

}  // namespace

}  // namespace lumigrab
