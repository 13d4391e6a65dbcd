// The USB table as the texts say it: the product ids ("0451:e003, e004, e008
// or e012") and the calculators' names, made when the program is built, so a
// row added to the calculator table is named in the messages, the help and
// the manual pages at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "link/direct/UsbCalculators.h"

namespace lumigrab {

namespace usb_list {

// A text made at build time: up to 1023 characters and a closing zero.
struct BuiltText {
  std::array<char, 1024> characters{};
  size_t size = 0;
  constexpr BuiltText& operator+=(const char* part) {
    for (; *part != 0 && size + 1 < characters.size(); ++part) characters[size++] = *part;
    return *this;
  }
};

// The parts as a reader lists them: "a, b, c" then last ("and", "or").
template <typename Parts, typename Part>
constexpr void AddList(BuiltText& text, const Parts& parts, const char* last, Part part) {
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      text += i + 1 == parts.size() ? " " : ", ";
      if (i + 1 == parts.size()) (text += last) += " ";
    }
    part(text, parts[i]);
  }
}

// "0451:e003, e004, e008 or e012", last "or" or "and".
constexpr void AddProductIds(BuiltText& text, const char* last) {
  text += UsbIdText(kTiUsbVendor).data();
  text += ":";
  AddList(text, kUsbCalculatorProducts, last, [](BuiltText& t, uint16_t id) { t += UsbIdText(id).data(); });
}

constexpr BuiltText NoCalculatorText() {
  BuiltText text;
  text += "no calculator is plugged in by its own USB port (no USB device ";
  AddProductIds(text, "or");
  text += ")";
  return text;
}

// Every name of the USB table in its order: "the TI-84 Plus, ... and TI-Nspire CX".
constexpr BuiltText DirectLinkManual() {
  BuiltText text;
  text += "a calculator plugged in by its own USB port (USB ids ";
  AddProductIds(text, "and");
  text += ": the ";
  AddList(text, kUsbCalculatorRows, "and", [](BuiltText& t, const UsbCalculatorRow& row) { t += row.name; });
  text += "), through the calculator library libticalcs2; it answers screen requests only, and sends no grey-level "
          "pictures this way";
  return text;
}

// A built text kept at its own length.
template <size_t kLength>
struct FixedText {
  std::array<char, kLength + 1> characters{};
  constexpr explicit FixedText(const BuiltText& text) {
    for (size_t i = 0; i < kLength; ++i) characters[i] = text.characters[i];
  }
  constexpr const char* c_str() const { return characters.data(); }
};

static_assert(DirectLinkManual().size + 1 < BuiltText{}.characters.size(), "the manual's text is cut short");
inline constexpr FixedText<NoCalculatorText().size> kNoCalculator{NoCalculatorText()};
inline constexpr FixedText<DirectLinkManual().size> kDirectLinkManual{DirectLinkManual()};

}  // namespace usb_list

// What the user is told when no calculator is on USB.
inline constexpr const char* kNoUsbCalculatorText = usb_list::kNoCalculator.c_str();

// What the manual pages say of --cable directlink.
inline constexpr const char* kDirectLinkManual = usb_list::kDirectLinkManual.c_str();

}  // namespace lumigrab
