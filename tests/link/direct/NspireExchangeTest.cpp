// The TI-Nspire's screenshot as the program speaks it (link/direct/
// NspireScreen.h) over the cable library's raw calls and the fake libusb:
// the same screen as the calculator library's own call from the same far
// end, the checksum the library puts on its packets, and answers that go
// wrong in each way told in words, with no screen handed over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/direct/CalculatorLibrary.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "link/direct/DirectLink.h"
#include "link/direct/NspirePackets.h"
#include "link/direct/NspireScreen.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/LibraryScreenCall.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using Wire = std::vector<uint8_t>;

uint16_t Big16(const Wire& wire, size_t at) { return static_cast<uint16_t>(wire[at] << 8 | wire[at + 1]); }

// Puts the data's CRC and the header's sum back in step with an edited packet.
void Reseal(Wire& wire) {
  const uint16_t crc = NavNetChecksum(std::span<const uint8_t>(wire).subspan(navnet::kHeaderSize));
  wire[10] = static_cast<uint8_t>(crc >> 8);
  wire[11] = static_cast<uint8_t>(crc);
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < navnet::kHeaderSize; ++i) sum = static_cast<uint8_t>(sum + wire[i]);
  wire[15] = sum;
}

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

// Our exchange on the cable library's own USB cable, as the port opens it.
int ScreenThroughOurExchange(Screen& screen, int fetches) {
  ticables_library_init();
  CableHandle* cable = ticables_handle_new(CABLE_USB, PORT_1);
  int code = cable ? ticables_cable_open(cable) : -1;
  NspireSessions sessions;
  if (code == 0) {
    ticables_options_set_timeout(cable, 20);
    for (int i = 0; i < fetches && code == 0; ++i) code = ReceiveNspireScreen(cable, sessions, screen);
    ticables_cable_close(cable);
  }
  if (cable) ticables_handle_del(cable);
  ticables_library_exit();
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

// The CRC is the one the library's own packet call puts on the PC's
// packets, whatever their length (the calculator checks it against its own).
TEST(NavNetPackets, TheChecksumIsTheLibrarysForEveryLength) {
  RouteCalculatorLibraryLog(false);
  FakeUsbFarEnd device(NspireEnds()[0].identity);
  Wire written;
  device.onWrite = [&](const std::vector<uint8_t>& bytes) { written.insert(written.end(), bytes.begin(), bytes.end()); };
  ticables_library_init();
  ticalcs_library_init();
  CableHandle* cable = ticables_handle_new(CABLE_USB, PORT_1);
  CalcHandle* calc = ticalcs_handle_new(CALC_NSPIRE);
  ASSERT_EQ(ticalcs_cable_attach(calc, cable), 0);
  for (const size_t size : {size_t{1}, size_t{2}, size_t{3}, size_t{17}, size_t{253}, size_t{254}}) {
    SCOPED_TRACE(size);
    NSPRawPacket raw{};
    raw.src_addr = navnet::kPcAddress;
    raw.src_port = 0x8001;
    raw.dst_addr = navnet::kCalculatorAddress;
    raw.dst_port = navnet::kScreenRlePort;
    raw.data_size = static_cast<uint8_t>(size);
    for (size_t i = 0; i < size; ++i) raw.data[i] = static_cast<uint8_t>(i * 37 + 11);
    written.clear();
    ASSERT_EQ(nsp_send(calc, &raw), 0);
    NavNetPacket packet;
    ASSERT_EQ(DecodeNavNet(written, packet), NavNetFault::kNone);
    EXPECT_EQ(packet.sourcePort, 0x8001);
    EXPECT_EQ(packet.destinationPort, navnet::kScreenRlePort);
    EXPECT_TRUE(packet.data == Wire(raw.data, raw.data + size));
    EXPECT_TRUE(EncodeNavNet(packet) == written);
  }
  ticalcs_cable_detach(calc);
  ticalcs_handle_del(calc);
  ticables_handle_del(cable);
  ticalcs_library_exit();
  ticables_library_exit();
}

TEST(NavNetPackets, APacketIsTakenOnlyWhenItsBytesAreWhatItsHeaderSays) {
  const Wire whole = EncodeNavNet({navnet::kCalculatorAddress, navnet::kScreenRlePort, navnet::kPcAddress, 0x8001, 0,
                                   3, Wire(40, 0x5A)});
  const auto with = [&](const std::function<void(Wire&)>& edit) {
    Wire wire = whole;
    edit(wire);
    return wire;
  };
  const struct {
    const char* name;
    Wire bytes;
    NavNetFault fault;
  } cases[] = {
      {"whole", whole, NavNetFault::kNone},
      {"claiming 255 data bytes, and holding them", with([](Wire& w) { w[12] = 255; w.resize(16 + 255, 0x5A); Reseal(w); }),
       NavNetFault::kTooLong},
      {"a byte short", with([](Wire& w) { w.pop_back(); }), NavNetFault::kWrongSize},
      {"a byte over", with([](Wire& w) { w.push_back(0); }), NavNetFault::kWrongSize},
      {"shorter than a header", Wire(whole.begin(), whole.begin() + 15), NavNetFault::kWrongSize},
      {"without its mark", with([](Wire& w) { w[1] = 0xFE; Reseal(w); }), NavNetFault::kNoMark},
      {"a header sum off", with([](Wire& w) { ++w[15]; }), NavNetFault::kHeaderSum},
      {"a data byte changed", with([](Wire& w) { w[30] ^= 0x01; }), NavNetFault::kDataChecksum},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NavNetPacket packet;
    EXPECT_EQ(DecodeNavNet(c.bytes, packet), c.fault);
  }
}

const std::string kNotAScreen = "the TI-Nspire's answer was not a screen";
const std::string kUnknownScreen =
    "the TI-Nspire sent a screen of a size or kind the calculator library does not know for it";

// Each answer that goes wrong is told in words, and hands over no screen:
// the calculator's packets are changed on their way to the PC.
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
      {"a screen header whose data checksum is off", [](Wire& w) { if (Is(w, navnet::kScreenRlePort, 0x04)) w[17] ^= 1; },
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
    DirectLink link;
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    EXPECT_EQ(link.FetchScreen(CalculatorModel::kNspire, 500ms, screen, answered), c.reason);
    EXPECT_EQ(screen, Screen{});
  }
}

// The run-length code undone: the far end's own code gives back its screen;
// a code that runs past the screen, stops inside a unit or leaves part of
// it unfilled is refused.
TEST(NspireRunLength, UndoesTheCalculatorsCodeAndRefusesAnyOther) {
  for (const Screen& shown : {GreyPattern(), ColourPattern(11, 5)}) {
    Screen undone{shown.width, shown.height, shown.format, Wire(shown.bytes.size())};
    EXPECT_TRUE(UndoNspireRunLength(nspire::NspireRunLengthCode(shown), undone));
    EXPECT_TRUE(undone == shown);
  }
  const struct {
    const char* name;
    PixelFormat format;
    Wire code;
    bool taken;
  } cases[] = {
      {"a run filling four bytes", PixelFormat::kGrey4, {3, 0xAB}, true},
      {"units given filling four bytes", PixelFormat::kGrey4, {0xFD, 1, 2, 3, 4}, true},
      {"a colour unit filling four bytes", PixelFormat::kRgb565, {0, 1, 2, 3, 4}, true},
      {"a colour run past the screen", PixelFormat::kRgb565, {1, 1, 2, 3, 4}, false},
      {"a run past the screen", PixelFormat::kGrey4, {4, 0xAB}, false},
      {"units given past the screen", PixelFormat::kGrey4, {0xFC, 1, 2, 3, 4, 5}, false},
      {"a count with no unit after it", PixelFormat::kGrey4, {1, 0xAB, 1}, false},
      {"units given fewer than counted", PixelFormat::kGrey4, {0xFD, 1, 2, 3}, false},
      {"a colour unit cut short", PixelFormat::kRgb565, {0, 1, 2, 3}, false},
      {"a screen left unfilled", PixelFormat::kGrey4, {2, 0xAB}, false},
      {"no code at all", PixelFormat::kGrey4, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Four bytes: eight grey pixels, or two colour ones.
    Screen screen{c.format == PixelFormat::kGrey4 ? 8 : 2, 1, c.format, Wire(4)};
    EXPECT_EQ(UndoNspireRunLength(c.code, screen), c.taken);
  }
}

}  // namespace

}  // namespace lumigrab
