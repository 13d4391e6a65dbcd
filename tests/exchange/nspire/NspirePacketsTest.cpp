// The TI-Nspire's packets and run-length code as the program reads them
// (exchange/nspire/NspirePackets.h, NspireScreen.h): the checksum the
// calculator library puts on its own packets, a packet taken only when its
// bytes are what its header says, and the code undone only when it fills
// the screen exactly.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "link/direct/CalculatorLibrary.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "exchange/nspire/NspirePackets.h"
#include "exchange/nspire/NspireScreen.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/NavNetReseal.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"

namespace lumigrab {

namespace {

using Wire = std::vector<uint8_t>;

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
