// Every way a screen fetch on a calculator's own USB port fails, told in
// words the user can act on: no calculator, one the library cannot reach,
// a model that has no such port or is not the one there, a calculator that
// does not answer or is pulled out on the way, a screen of a size or kind
// the library did not announce. The real calculator library runs over the
// fake libusb this program is linked with; the far ends are tests/support's.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>

#include "link/direct/CalculatorLibraryLog.h"
#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/DusbCalculator.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

enum class There { kNothing, kSilverLink, kNspireCxIi, kTi84Plus, kTi84PlusCe, kNspire };

// The calculator there, its far end answering every transfer until it is
// pulled out after so many USB packets.
class CalculatorThere {
 public:
  CalculatorThere(There there, std::optional<int> packetsBeforeUnplug) : left_(packetsBeforeUnplug) {
    if (there == There::kNothing) return;
    if (there == There::kSilverLink || there == There::kNspireCxIi) {
      device_.emplace(there == There::kSilverLink ? FakeUsbIdentity{0xe001, 0x0103, "TI-GRAPH LINK USB"}
                                                  : FakeUsbIdentity{0xe022, 0x0100, "TI-Nspire CX II"});
      return;
    }
    if (there == There::kNspire) {
      const NspireEnd end = NspireEnds()[0];
      device_.emplace(end.identity);
      nspire_.emplace(end.screen, end.productName, FakeUsbFarEnd::kPacketSize);
    } else {
      const UsbCalculatorEnd end = DusbCalculatorEnds()[there == There::kTi84Plus ? 0 : 4];
      device_.emplace(end.identity);
      dusb_.emplace(DusbParameters(end), FakeUsbFarEnd::kPacketSize);
    }
    device_->onWrite = [this](const std::vector<uint8_t>& bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& packet : nspire_ ? nspire_->FromPc(bytes) : dusb_->FromPc(bytes)) {
        if (left_ && *left_ == 0) device_->UnplugOnRead();
        if (left_ && (*left_)-- <= 0) continue;
        device_->SendPacket(packet);
      }
    };
  }
  // Changes the calculator's far end before the fetch.
  void Change(const std::function<void(DusbCalculator*, NspireCalculator*)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(dusb_ ? &*dusb_ : nullptr, nspire_ ? &*nspire_ : nullptr);
  }

 private:
  std::mutex mutex_;
  std::optional<int> left_;
  std::optional<DusbCalculator> dusb_;
  std::optional<NspireCalculator> nspire_;
  std::optional<FakeUsbFarEnd> device_;  // last: its threads end first
};

const std::string kNoPortOfItsOwn =
    " has no USB port of its own; only the TI-84 Plus, TI-82 Advanced, TI-89 Titanium, TI-84 Plus Silver Edition, "
    "TI-84 Plus C Silver Edition, TI-84 Plus CE, TI-83 Premium CE, TI-84 Plus T or TI-Nspire have one. Use --model "
    "auto with --cable directlink, or a link cable for the ";
const std::string kNspireSilent =
    "the TI-Nspire did not answer (is it on? A TI-Nspire CX with a newer operating system answers in a protocol "
    "Lumigrab does not speak; take its screen with TI's own software then)";

TEST(UsbFailures, EachFailureIsToldInWords) {
  RouteCalculatorLibraryLog(false);
  using Change = std::function<void(DusbCalculator*, NspireCalculator*)>;
  const Change none = [](DusbCalculator*, NspireCalculator*) {};
  const Change off = [](DusbCalculator* d, NspireCalculator* n) {
    if (d) d->IgnoreRequests(1000);
    if (n) n->IgnoreRequests(1000);
  };
  const struct {
    const char* name;
    There there;
    CalculatorModel asked;
    Change change;
    std::optional<int> packetsBeforeUnplug;
    std::string reason;
  } cases[] = {
      {"nothing on USB", There::kNothing, CalculatorModel::kAuto, none, {}, kNoUsbCalculatorText},
      {"only a SilverLink", There::kSilverLink, CalculatorModel::kAuto, none, {}, kNoUsbCalculatorText},
      {"a calculator the library cannot reach", There::kNspireCxIi, CalculatorModel::kAuto, none, {},
       kNspireCxIiText},
      {"a model without such a port", There::kTi84Plus, CalculatorModel::kTi92, none, {},
       "the TI-92" + kNoPortOfItsOwn + "TI-92"},
      {"another model than the one there", There::kNspire, CalculatorModel::kTi89Titanium, none, {},
       "the calculator on USB is a TI-Nspire, not a TI-89 Titanium; use --model auto or --model nspire"},
      {"a CE that does not answer", There::kTi84PlusCe, CalculatorModel::kAuto, off, {},
       "the TI-84 Plus CE did not answer (is it on, and not busy with another transfer?)"},
      {"an Nspire that does not answer", There::kNspire, CalculatorModel::kAuto, off, {}, kNspireSilent},
      {"a CE pulled out mid-screen", There::kTi84PlusCe, CalculatorModel::kAuto, none, 200, kNoUsbCalculatorText},
      {"an Nspire pulled out mid-screen", There::kNspire, CalculatorModel::kNspire, none, 60,
       kNoUsbCalculatorText},
      {"a TI-84 Plus screen of a CE's size", There::kTi84Plus, CalculatorModel::kAuto,
       [](DusbCalculator* d, NspireCalculator*) {
         d->SetParameter(dusb::kScreenParameter, std::vector<uint8_t>(153600, 0x11));
       },
       {}, "the TI-84 Plus sent a screen of a size or kind the calculator library does not know for it"},
      {"an Nspire screen in 8 bits a pixel", There::kNspire, CalculatorModel::kAuto,
       [](DusbCalculator*, NspireCalculator* n) { n->TellBitsPerPixel(8); }, {},
       "the TI-Nspire sent a screen of a size or kind the calculator library does not know for it"},
      {"an Nspire screen wider than any", There::kNspire, CalculatorModel::kAuto,
       [](DusbCalculator*, NspireCalculator* n) { n->AnnounceSize(400, 240); }, {},
       "the TI-Nspire's answer was not a screen"},
      {"an Nspire screen of 240 x 160", There::kNspire, CalculatorModel::kAuto,
       [](DusbCalculator*, NspireCalculator* n) {
         n->SetScreen({240, 160, PixelFormat::kGrey4, std::vector<uint8_t>(120 * 160, 0x5A)});
       },
       {}, "the TI-Nspire's screen came as 240 x 160 in 16 grey levels, not the 320 x 240 in 16 grey levels it has"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CalculatorThere there(c.there, c.packetsBeforeUnplug);
    there.Change(c.change);
    DirectLink link(IdentifyingUsbPort());
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    EXPECT_EQ(FetchScreen(link, c.asked, 500ms, screen, answered), c.reason);
    EXPECT_EQ(screen, Screen{});
  }
}

}  // namespace

}  // namespace lumigrab
