// The calculators Lumigrab asks for their screen, one row each: the names a
// user knows it by, its machine ids on the link port, its USB identities and
// exchange on its own USB port, the screen it sends and how much of it the
// display shows. This table is the one place that knows them: the help, the
// manual pages, the link protocol, the USB table (link/direct/UsbCalculators.h)
// and the simulated calculators all read it, and tests hold the udev rule,
// the AppStream data and the README to it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Screen.h"
#include "protocol/TiUsbVendor.h"

namespace lumigrab {

enum class CalculatorModel {
  kAuto,
  kTi92,
  kTi92Plus,
  kVoyage200,
  kTi89,
  kTi89Titanium,
  kTi73,
  kTi82,
  kTi83,
  kTi83Plus,
  kTi84Plus,
  kTi85,
  kTi86,
  kTi84PlusCse,
  kTi84PlusCe,
  kTi83PremiumCe,
  kTi82Advanced,
  kTi84PlusT,
  kNspire,
};

// The exchange a model speaks on its own USB port: the newer USB protocol of
// the TI-84 Plus family, the CEs and the TI-89 Titanium, or the TI-Nspire's
// own; kNone for a model without that port.
enum class UsbProtocol { kNone, kDusb, kNspire };

// One way a model shows itself on USB. A model may have several (the TI-84
// Plus and its Silver Edition; the TI-Nspire and its CX), and several models
// may share a product id: the release and product string tell them apart,
// then the calculator's own product-name parameter.
struct UsbIdentity {
  uint16_t product = 0;  // under vendor 0451; 0 for none
  uint16_t release = 0;  // the release (bcdDevice) it reports; 0 where that varies
  // Its product string, which is also its name as its owner knows it
  // ("TI-84 Plus Silver Edition").
  const char* name = nullptr;
  // The screen this one sends, where it is not the model's (the CX's colours).
  std::optional<PixelFormat> format = std::nullopt;
};

// The hardware bytes (a version's sixth byte) that name a model among those
// sharing its ids on the link port; low > high for none.
struct HardwareBytes {
  int low = 1;
  int high = 0;
  constexpr bool Names(int byte) const { return byte >= low && byte <= high; }
};

// libticalcs2's CalcModel numbers for the models' own USB ports, so the
// table needs no header of that library; link/direct/CalculatorLibrary.cpp
// holds each to the library's own.
namespace calculator_library {
inline constexpr int kNone = 0;          // CALC_NONE
inline constexpr int kTi84PlusUsb = 13;  // CALC_TI84P_USB
inline constexpr int kTi89TitaniumUsb = 14;
inline constexpr int kNspire = 15;
inline constexpr int kTi84PlusCUsb = 18;
inline constexpr int kTi83PremiumCeUsb = 19;
inline constexpr int kTi84PlusCeUsb = 20;
inline constexpr int kTi82AdvancedUsb = 21;
inline constexpr int kTi84PlusTUsb = 22;
}  // namespace calculator_library

struct CalculatorRow {
  CalculatorModel model;
  const char* option;  // as --model names it ("ti89t")
  const char* name;    // as the user knows it ("TI-89 Titanium")
  // What the help and the manual pages say beside its name in the list of
  // models, where the name alone may not tell ("TI-89 Titanium"); nullptr for
  // none. What auto does is for each program to say.
  const char* help = nullptr;

  // On the link port; all 0 for a model without one.
  uint8_t pcId = 0;      // the id the PC addresses it with
  uint8_t answerId = 0;  // the id its own packets carry
  // The addresses whose packets it takes up, pcId among them; 0 ends the list.
  std::array<uint8_t, 3> takes{};
  // Whether it answers the ready check (0x68) sent to any address.
  bool readyCheck = false;
  // Whether it answers the version request, and the hardware bytes of that
  // version that name it.
  bool answersVersion = false;
  HardwareBytes hardware{};

  // The screen it sends on request: its size and pixel format, and the
  // top-left part of it its display shows.
  int width;
  int height;
  PixelFormat format;
  int visibleWidth;
  int visibleHeight;

  // On its own USB port; kNone and no identities for a model without one.
  UsbProtocol usbExchange = UsbProtocol::kNone;
  std::array<UsbIdentity, 2> usb{};
  // The calculator library's model for that port (calculator_library).
  int libraryModel = calculator_library::kNone;
  // Whether the library's screen call takes its screen; where it does not,
  // the TI-84 Plus T's screenshot parameter is asked for directly, and the
  // Nspire's screen by its own exchange.
  bool libraryScreenCall = true;
  // The name the user is told where its USB port's descriptors leave the
  // model open among those sharing its product id ("TI-84 Plus family").
  const char* family = nullptr;

  // Whether it takes key presses from the PC.
  bool takesKeys = false;
};

namespace calculator_table {
constexpr PixelFormat kMono = PixelFormat::kMono1;
constexpr PixelFormat kColour = PixelFormat::kRgb565;
constexpr PixelFormat kGrey = PixelFormat::kGrey4;
constexpr UsbProtocol kDusb = UsbProtocol::kDusb;
constexpr const char* kTi84Family = "TI-84 Plus family";
using M = CalculatorModel;
namespace lib = calculator_library;
}  // namespace calculator_table

// Every model a user can name, auto first. For kAuto the ids and size are
// those of no calculator: auto looks for whichever is there. The order is
// also the help's.
inline constexpr auto kCalculatorRows = [] {
  using namespace calculator_table;
  return std::to_array<CalculatorRow>({
      {.model = M::kAuto, .option = "auto", .name = "any calculator",
       .width = 240, .height = 128, .format = kMono, .visibleWidth = 240, .visibleHeight = 128},
      {.model = M::kTi92, .option = "ti92", .name = "TI-92",
       .pcId = 0x09, .answerId = 0x89, .takes = {0x09},
       .width = 240, .height = 128, .format = kMono, .visibleWidth = 240, .visibleHeight = 128,
       .takesKeys = true},
      {.model = M::kTi92Plus, .option = "ti92plus", .name = "TI-92 Plus",
       .pcId = 0x08, .answerId = 0x88, .takes = {0x08},
       .width = 240, .height = 128, .format = kMono, .visibleWidth = 240, .visibleHeight = 128,
       .takesKeys = true},
      {.model = M::kVoyage200, .option = "v200", .name = "Voyage 200",
       .pcId = 0x08, .answerId = 0x88, .takes = {0x08},
       .width = 240, .height = 128, .format = kMono, .visibleWidth = 240, .visibleHeight = 128,
       .takesKeys = true},
      {.model = M::kTi89, .option = "ti89", .name = "TI-89",
       .pcId = 0x08, .answerId = 0x98, .takes = {0x08},
       .width = 240, .height = 128, .format = kMono, .visibleWidth = 160, .visibleHeight = 100,
       .takesKeys = true},
      {.model = M::kTi89Titanium, .option = "ti89t", .name = "TI-89 Titanium", .help = "TI-89 Titanium",
       .pcId = 0x08, .answerId = 0x98, .takes = {0x08},
       .width = 240, .height = 128, .format = kMono, .visibleWidth = 160, .visibleHeight = 100,
       .usbExchange = kDusb, .usb = {{{.product = 0xe004, .name = "TI-89 Titanium"}}},
       .libraryModel = lib::kTi89TitaniumUsb, .family = "TI-89 Titanium", .takesKeys = true},
      {.model = M::kTi73, .option = "ti73", .name = "TI-73",
       .pcId = 0x07, .answerId = 0x74, .takes = {0x07}, .readyCheck = true,
       .width = 96, .height = 64, .format = kMono, .visibleWidth = 96, .visibleHeight = 64},
      {.model = M::kTi82, .option = "ti82", .name = "TI-82",
       .pcId = 0x02, .answerId = 0x82, .takes = {0x02},
       .width = 96, .height = 64, .format = kMono, .visibleWidth = 96, .visibleHeight = 64},
      {.model = M::kTi83, .option = "ti83", .name = "TI-83",
       .pcId = 0x03, .answerId = 0x83, .takes = {0x02, 0x03},
       .width = 96, .height = 64, .format = kMono, .visibleWidth = 96, .visibleHeight = 64},
      {.model = M::kTi83Plus, .option = "ti83plus", .name = "TI-83 Plus", .help = "TI-83 Plus or Silver Edition",
       .pcId = 0x23, .answerId = 0x73, .takes = {0x02, 0x03, 0x23}, .readyCheck = true,
       .answersVersion = true, .hardware = {.low = 0, .high = 1},
       .width = 96, .height = 64, .format = kMono, .visibleWidth = 96, .visibleHeight = 64,
       .takesKeys = true},
      {.model = M::kTi84Plus, .option = "ti84plus", .name = "TI-84 Plus", .help = "TI-84 Plus or Silver Edition",
       .pcId = 0x23, .answerId = 0x73, .takes = {0x02, 0x03, 0x23}, .readyCheck = true,
       .answersVersion = true, .hardware = {.low = 2, .high = 3},
       .width = 96, .height = 64, .format = kMono, .visibleWidth = 96, .visibleHeight = 64,
       .usbExchange = kDusb,
       .usb = {{{.product = 0xe003, .release = 0x0110, .name = "TI-84 Plus"},
                {.product = 0xe008, .release = 0x0110, .name = "TI-84 Plus Silver Edition"}}},
       .libraryModel = lib::kTi84PlusUsb, .family = kTi84Family, .takesKeys = true},
      {.model = M::kTi85, .option = "ti85", .name = "TI-85",
       .pcId = 0x05, .answerId = 0x85, .takes = {0x05},
       .width = 128, .height = 64, .format = kMono, .visibleWidth = 128, .visibleHeight = 64},
      {.model = M::kTi86, .option = "ti86", .name = "TI-86",
       .pcId = 0x06, .answerId = 0x86, .takes = {0x05, 0x06},
       .width = 128, .height = 64, .format = kMono, .visibleWidth = 128, .visibleHeight = 64},
      // Addressed and answering as a TI-83 Plus is; its hardware byte is not
      // known here, and its screen, in several packets, tells it apart.
      {.model = M::kTi84PlusCse, .option = "ti84pluscse", .name = "TI-84 Plus C Silver Edition",
       .help = "TI-84 Plus C Silver Edition",
       .pcId = 0x23, .answerId = 0x73, .takes = {0x02, 0x03, 0x23}, .readyCheck = true, .answersVersion = true,
       .width = 320, .height = 240, .format = kColour, .visibleWidth = 320, .visibleHeight = 240,
       .usbExchange = kDusb, .usb = {{{.product = 0xe008, .release = 0x0120, .name = "TI-84 Plus C Silver Edition"}}},
       .libraryModel = lib::kTi84PlusCUsb, .family = kTi84Family, .takesKeys = true},
      {.model = M::kTi84PlusCe, .option = "ti84plusce", .name = "TI-84 Plus CE", .help = "TI-84 Plus CE or CE-T",
       .width = 320, .height = 240, .format = kColour, .visibleWidth = 320, .visibleHeight = 240,
       .usbExchange = kDusb, .usb = {{{.product = 0xe008, .release = 0x0220, .name = "TI-84 Plus CE"}}},
       .libraryModel = lib::kTi84PlusCeUsb, .family = kTi84Family, .takesKeys = true},
      {.model = M::kTi83PremiumCe, .option = "ti83premiumce", .name = "TI-83 Premium CE", .help = "TI-83 Premium CE",
       .width = 320, .height = 240, .format = kColour, .visibleWidth = 320, .visibleHeight = 240,
       .usbExchange = kDusb, .usb = {{{.product = 0xe008, .release = 0x0260, .name = "TI-83 Premium CE"}}},
       .libraryModel = lib::kTi83PremiumCeUsb, .family = kTi84Family, .takesKeys = true},
      {.model = M::kTi82Advanced, .option = "ti82advanced", .name = "TI-82 Advanced", .help = "TI-82 Advanced",
       .width = 96, .height = 64, .format = kMono, .visibleWidth = 96, .visibleHeight = 64,
       .usbExchange = kDusb, .usb = {{{.product = 0xe003, .release = 0x0190, .name = "TI-82 Advanced"}}},
       .libraryModel = lib::kTi82AdvancedUsb, .family = kTi84Family, .takesKeys = true},
      {.model = M::kTi84PlusT, .option = "ti84plust", .name = "TI-84 Plus T", .help = "TI-84 Plus T",
       .width = 96, .height = 64, .format = kMono, .visibleWidth = 96, .visibleHeight = 64,
       .usbExchange = kDusb, .usb = {{{.product = 0xe008, .name = "TI-84 Plus T"}}},
       .libraryModel = lib::kTi84PlusTUsb, .libraryScreenCall = false, .family = kTi84Family, .takesKeys = true},
      // The classic's grey screen or the CX's colour one, as the answer says.
      {.model = M::kNspire, .option = "nspire", .name = "TI-Nspire", .help = "TI-Nspire, CX",
       .width = 320, .height = 240, .format = kGrey, .visibleWidth = 320, .visibleHeight = 240,
       .usbExchange = UsbProtocol::kNspire,
       .usb = {{{.product = 0xe012, .name = "TI-Nspire"}, {.product = 0xe012, .name = "TI-Nspire CX", .format = kColour}}},
       .libraryModel = lib::kNspire, .libraryScreenCall = false, .family = "TI-Nspire"},
  });
}();

// The TI-Nspire CX II's USB product id: it speaks a newer protocol than the
// one Lumigrab speaks with the Nspire, so it is recognised only to say so.
inline constexpr UsbIdentity kNspireCxIi{.product = 0xe022, .name = "TI-Nspire CX II"};

constexpr const CalculatorRow& CalculatorRowOf(CalculatorModel model) {
  for (const CalculatorRow& row : kCalculatorRows)
    if (row.model == model) return row;
  return kCalculatorRows[0];
}

// The model --model names; nullptr for a name that is none of them.
constexpr const CalculatorRow* CalculatorNamed(std::string_view option) {
  for (const CalculatorRow& row : kCalculatorRows)
    if (option == row.option) return &row;
  return nullptr;
}

// Whether a calculator on the link port can be reached (the parallel, grey,
// black and USB link cables, the virtual cable, the demo): every model with
// link port ids, which those with only their own USB port lack.
constexpr bool OnLinkPort(const CalculatorRow& row) {
  return row.model != CalculatorModel::kAuto && row.pcId != 0;
}

// Whether the model has a USB port of its own that Lumigrab speaks through.
constexpr bool OnOwnUsb(const CalculatorRow& row) {
  return row.usbExchange != UsbProtocol::kNone && row.usb[0].product != 0;
}

// Why a model cannot be asked over the link port, with the way out; empty
// for auto and every model that can.
inline std::string UnreachableOnLinkPort(CalculatorModel model) {
  const CalculatorRow& row = CalculatorRowOf(model);
  if (model == CalculatorModel::kAuto || OnLinkPort(row)) return {};
  return std::string("the ") + row.name +
         " is a model the link cannot reach: it gives its screen only through its own USB port; "
         "plug it into the PC by USB and use --cable directlink";
}

// Whether the model takes up packets addressed to id.
constexpr bool Takes(const CalculatorRow& row, uint8_t id) {
  for (uint8_t taken : row.takes)
    if (taken != 0 && taken == id) return true;
  return false;
}

// The first model whose packets carry id on the link port (a TI-89 and a
// Titanium, a TI-92 Plus and a Voyage 200, a TI-83 Plus and a TI-84 Plus
// answer alike); nullptr for an id of none of them.
constexpr const CalculatorRow* CalculatorAnswering(uint8_t id) {
  for (const CalculatorRow& row : kCalculatorRows)
    if (OnLinkPort(row) && row.answerId == id) return &row;
  return nullptr;
}

// Every model whose packets carry id and whose screens are alike, as a user
// reads them: "TI-92 Plus or Voyage 200"; empty for none. (The TI-84 Plus C
// Silver Edition carries a TI-83 Plus's id, but its colour screen tells it
// apart.)
inline std::string ModelsAnswering(uint8_t id) {
  const CalculatorRow* first = CalculatorAnswering(id);
  std::string names;
  for (const CalculatorRow& row : kCalculatorRows) {
    if (!first || !OnLinkPort(row) || row.answerId != id || row.format != first->format) continue;
    names += (names.empty() ? "" : " or ") + std::string(row.name);
  }
  return names;
}

// The TI-83 Plus and TI-84 Plus share their ids; the sixth byte of the
// version they send tells their hardware apart (0 or 1 a TI-83 Plus, 2 or 3
// a TI-84 Plus). kAuto for a byte that names none.
constexpr CalculatorModel ModelOfHardware(uint8_t hardware) {
  for (const CalculatorRow& row : kCalculatorRows)
    if (row.answersVersion && row.hardware.Names(hardware)) return row.model;
  return CalculatorModel::kAuto;
}

// The hardware byte a model sends in its version: its own, or, where that is
// not known, the first that names no model, which leaves its screen to tell.
constexpr uint8_t HardwareByteOf(const CalculatorRow& row) {
  if (row.hardware.low <= row.hardware.high) return static_cast<uint8_t>(row.hardware.low);
  uint8_t byte = 0;
  while (ModelOfHardware(byte) != CalculatorModel::kAuto) ++byte;
  return byte;
}

}  // namespace lumigrab
