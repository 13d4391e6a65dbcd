// Fuzzes the calculators on their own USB port: the real calculator and
// cable libraries fetch a screen through the fake libusb while the input
// steers what the calculator's far end answers (UsbAnswerScript.h: the
// newer protocol's raw and virtual packets and parameter replies, the
// Nspire's packets, silences, a calculator pulled out or changed). The
// first byte chooses the calculator (every row of the program's table, the
// Nspire's classic and CX), the second whether auto or its own model is
// asked for; the rest are the script's records.
// Checks: the fetch ends (libFuzzer's -timeout bounds it); a screen returned
// is whole and of the size and format of the row the link names, that
// row's model answered; a failure has a reason in words, not the library's
// bare number, and a calculator pulled out is reported missing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "protocol/Calculators.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/UsbAnswerScript.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/TitaniumScreens.h"

// The calculator and cable libraries keep some of what libusb hands them (a
// device list, a configuration descriptor) without ever freeing it; those
// are theirs to mend (tests/lsan.supp says the same for the tests). The
// stack of such a leak may stop at the fake libusb's call that made it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libticables2.so\nleak:libticalcs2.so\nleak:libusb_get_device_list\n"
         "leak:libusb_get_active_config_descriptor\n";
}

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

// How long each part of the answer may take: short, since every silence
// costs it, and long enough for a busy machine.
constexpr auto kWait = 300ms;

struct Calculator {
  FakeUsbIdentity identity;
  CalculatorModel model;
  std::function<std::unique_ptr<FarEnd>()> make;
};

std::vector<Calculator> Calculators() {
  std::vector<Calculator> calculators;
  std::vector<UsbCalculatorEnd> ends = DusbCalculatorEnds();
  const auto titanium = TitaniumPattern();
  ends.push_back({"TI-89 Titanium", {0xe004, 0x0103, "TI-89 Titanium"},
                  {240, 128, PixelFormat::kMono1, {titanium.begin(), titanium.end()}}});
  for (const UsbCalculatorEnd& end : ends)
    calculators.push_back({end.identity, CalculatorNamed(UsbCalculatorCalled(end.name)->option)->model,
                           [end] { return DusbFarEnd(end); }});
  // The Nspires show screens of broad bands, whose run-length code is short:
  // each USB packet is a round trip, and the runs are slow enough.
  for (NspireEnd end : NspireEnds()) {
    const size_t unit = end.screen.format == PixelFormat::kGrey4 ? 160 : 640;
    for (size_t i = 0; i < end.screen.bytes.size(); ++i) end.screen.bytes[i] = static_cast<uint8_t>(i / unit / 16 * 0x11);
    calculators.push_back({end.identity, CalculatorModel::kNspire, [end] { return NspireFarEnd(end); }});
  }
  return calculators;
}

// The row the link's description names ("the TI-84 Plus CE on USB").
const UsbCalculatorRow* NamedRow(const std::string& description) {
  const std::string head = "the ", tail = " on USB";
  if (description.size() < head.size() + tail.size()) return nullptr;
  return UsbCalculatorCalled(description.substr(head.size(), description.size() - head.size() - tail.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const std::vector<Calculator> kCalculators = [] {
    RouteCalculatorLibraryLog(false);
    return Calculators();
  }();
  const Calculator& calculator = kCalculators[data[0] % kCalculators.size()];
  const CalculatorModel asked = data[1] % 2 ? calculator.model : CalculatorModel::kAuto;
  FuzzInput input({data + 2, size - 2});
  auto device = std::make_unique<FakeUsbFarEnd>(calculator.identity);
  UsbAnswerScript script(*device, calculator.make(), input);

  std::string error;
  Screen screen;
  CalculatorModel answered = CalculatorModel::kAuto;
  std::string description;
  {
    DirectLink link(IdentifyingUsbPort());
    error = FetchScreen(link, asked, kWait, screen, answered);
    description = link.Describe();
  }
  // Gone only where the PC read again after the pull: a pull planned after
  // its last read never happens.
  const bool unplugged = !device->Present();
  device.reset();  // its threads end: no answer runs past here
  // To see what an input did when it is replayed.
  if (std::getenv("LUMIGRAB_FUZZ_SHOW"))
    std::fprintf(stderr, "%s: %s\n", description.c_str(),
                 error.empty() ? (std::to_string(screen.width) + " x " + std::to_string(screen.height)).c_str()
                               : error.c_str());

  if (!error.empty()) {
    Require(screen == Screen{}, "a failed fetch handed over a screen");
    Require(error.find("(error ") == std::string::npos, "a failure told only by the library's number: " + error);
    if (unplugged) Require(error == kNoUsbCalculatorText, "a calculator pulled out reported as: " + error);
    return 0;
  }
  const UsbCalculatorRow* row = NamedRow(description);
  Require(row != nullptr, "a screen from a calculator the link does not name: " + description);
  Require(screen.Whole(), "a screen whose bytes are not its pixels");
  Require(screen.width == row->width && screen.height == row->height && screen.format == row->format,
          "a screen of another size or format than the " + std::string(row->name) + "'s");
  const CalculatorRow* model = CalculatorNamed(row->option);
  Require(model != nullptr && answered == model->model, "another model answered than the one named");
  Require(asked == CalculatorModel::kAuto || answered == asked, "another model taken for the one asked");
  return 0;
}

}  // namespace lumigrab
