// The calculators Lumigrab asks for their screen: the model a user names,
// the machine ids on the link port, the screen each sends and how much of it
// the display shows, and which links reach it. This table is the one place
// that knows them: the help, the manual pages, the link protocol and the
// simulated calculators all read it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/Screen.h"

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

// Which links reach a model: the link port (parallel, grey, black and USB
// link cables, the virtual cable, the demo), its own USB port, or both.
enum class Reach { kLinkPort, kLinkPortAndUsb, kUsbOnly };

struct CalculatorRow {
  CalculatorModel model;
  const char* option;  // as --model names it ("ti89t")
  const char* name;    // as the user knows it ("TI-89 Titanium")
  uint8_t pcId;        // the id the PC addresses it with on the link port
  uint8_t answerId;    // the id its own packets carry; 0 for none (USB only)
  // The addresses whose packets it takes up, pcId among them; 0 ends the list.
  std::array<uint8_t, 3> takes;
  // Whether it answers the ready check (0x68) sent to any address.
  bool readyCheck;
  // The screen it sends on request: its size and pixel format.
  int width;
  int height;
  PixelFormat format;
  int visibleWidth;  // the top-left part of that screen its display shows
  int visibleHeight;
  Reach reach;
  // What the help and the manual pages say beside its name in the list of
  // models, where the name alone may not tell ("TI-89 Titanium"); nullptr for
  // none. What auto does is for each program to say.
  const char* help;
};

namespace calculator_table {
constexpr PixelFormat kMono = PixelFormat::kMono1;
constexpr PixelFormat kColour = PixelFormat::kRgb565;
constexpr PixelFormat kGrey = PixelFormat::kGrey4;
constexpr Reach kPort = Reach::kLinkPort;
constexpr Reach kBoth = Reach::kLinkPortAndUsb;
constexpr Reach kUsb = Reach::kUsbOnly;
using M = CalculatorModel;
}  // namespace calculator_table

// Every model a user can name, auto first. For kAuto the ids and size are
// those of no calculator: auto looks for whichever is there. The order is
// also the help's.
inline constexpr std::array<CalculatorRow, 19> kCalculatorRows = [] {
  using namespace calculator_table;
  return std::array<CalculatorRow, 19>{{
      {M::kAuto, "auto", "any calculator", 0x00, 0x00, {}, false, 240, 128, kMono, 240, 128, kBoth, nullptr},
      {M::kTi92, "ti92", "TI-92", 0x09, 0x89, {0x09}, false, 240, 128, kMono, 240, 128, kPort, nullptr},
      {M::kTi92Plus, "ti92plus", "TI-92 Plus", 0x08, 0x88, {0x08}, false, 240, 128, kMono, 240, 128, kPort,
       nullptr},
      {M::kVoyage200, "v200", "Voyage 200", 0x08, 0x88, {0x08}, false, 240, 128, kMono, 240, 128, kPort,
       nullptr},
      {M::kTi89, "ti89", "TI-89", 0x08, 0x98, {0x08}, false, 240, 128, kMono, 160, 100, kPort, nullptr},
      {M::kTi89Titanium, "ti89t", "TI-89 Titanium", 0x08, 0x98, {0x08}, false, 240, 128, kMono, 160, 100, kBoth,
       "TI-89 Titanium"},
      {M::kTi73, "ti73", "TI-73", 0x07, 0x74, {0x07}, true, 96, 64, kMono, 96, 64, kPort, nullptr},
      {M::kTi82, "ti82", "TI-82", 0x02, 0x82, {0x02}, false, 96, 64, kMono, 96, 64, kPort, nullptr},
      {M::kTi83, "ti83", "TI-83", 0x03, 0x83, {0x02, 0x03}, false, 96, 64, kMono, 96, 64, kPort, nullptr},
      {M::kTi83Plus, "ti83plus", "TI-83 Plus", 0x23, 0x73, {0x02, 0x03, 0x23}, true, 96, 64, kMono, 96, 64,
       kPort, "TI-83 Plus or Silver Edition"},
      {M::kTi84Plus, "ti84plus", "TI-84 Plus", 0x23, 0x73, {0x02, 0x03, 0x23}, true, 96, 64, kMono, 96, 64,
       kBoth, "TI-84 Plus or Silver Edition"},
      {M::kTi85, "ti85", "TI-85", 0x05, 0x85, {0x05}, false, 128, 64, kMono, 128, 64, kPort, nullptr},
      {M::kTi86, "ti86", "TI-86", 0x06, 0x86, {0x05, 0x06}, false, 128, 64, kMono, 128, 64, kPort, nullptr},
      // Addressed and answering as a TI-83 Plus is; its screen, in several
      // packets, tells it apart.
      {M::kTi84PlusCse, "ti84pluscse", "TI-84 Plus C Silver Edition", 0x23, 0x73, {0x02, 0x03, 0x23}, true, 320,
       240, kColour, 320, 240, kBoth, "TI-84 Plus C Silver Edition"},
      {M::kTi84PlusCe, "ti84plusce", "TI-84 Plus CE", 0x00, 0x00, {}, false, 320, 240, kColour, 320, 240, kUsb,
       "TI-84 Plus CE or CE-T"},
      {M::kTi83PremiumCe, "ti83premiumce", "TI-83 Premium CE", 0x00, 0x00, {}, false, 320, 240, kColour, 320,
       240, kUsb, "TI-83 Premium CE"},
      {M::kTi82Advanced, "ti82advanced", "TI-82 Advanced", 0x00, 0x00, {}, false, 96, 64, kMono, 96, 64, kUsb,
       "TI-82 Advanced"},
      {M::kTi84PlusT, "ti84plust", "TI-84 Plus T", 0x00, 0x00, {}, false, 96, 64, kMono, 96, 64, kUsb,
       "TI-84 Plus T"},
      {M::kNspire, "nspire", "TI-Nspire", 0x00, 0x00, {}, false, 320, 240, kGrey, 320, 240, kUsb,
       "TI-Nspire, CX"},
  }};
}();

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

// Whether a calculator on the link port can be reached: every model but
// those with only their own USB port.
constexpr bool OnLinkPort(const CalculatorRow& row) {
  return row.model != CalculatorModel::kAuto && row.reach != Reach::kUsbOnly;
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
// version they send tells their hardware apart: 0 or 1 a TI-83 Plus, 2 or 3 a
// TI-84 Plus. kAuto for any other value.
constexpr CalculatorModel ModelOfHardware(uint8_t hardware) {
  if (hardware <= 1) return CalculatorModel::kTi83Plus;
  if (hardware <= 3) return CalculatorModel::kTi84Plus;
  return CalculatorModel::kAuto;
}

}  // namespace lumigrab
