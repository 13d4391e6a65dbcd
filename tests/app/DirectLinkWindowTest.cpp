// The window on a calculator's own USB port (--cable directlink): F5
// fetches the screen through the real calculator library over the fake
// libusb this program is linked with, and shows a TI-89 Titanium's 160 x 100
// in the top-left with the rest white, a TI-84 Plus CE's 320 x 240 whole, a
// classic TI-Nspire's 320 x 240 in its greys;
// while it waits, the window sleeps on the port instead of polling it.
#include <QAbstractItemView>
#include <QComboBox>
#include <QStatusBar>
#include <QTest>

#include <atomic>
#include <mutex>

#include "app/Image.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "image/ScreenPicture.h"
#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"
#include "tests/support/TitaniumCalculator.h"
#include "tests/support/TitaniumScreens.h"
#include "tests/support/UsbCalculatorEnds.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

// Counts how the window uses the port while it waits.
class CountingLink : public DirectLink {
 public:
  bool WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff) override {
    ++waits;
    return DirectLink::WaitWhileIdle(limit, cutOff);
  }
  std::atomic<int> waits{0};
  std::atomic<int> receives{0};

 protected:
  int Receive(const ByteWait& wait, const CutOff& cutOff) override {
    ++receives;
    return DirectLink::Receive(wait, cutOff);
  }
};

class DirectLinkWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RouteCalculatorLibraryLog(false);
    device.onWrite = [this](const std::vector<uint8_t>& bytes) {
      std::lock_guard<std::mutex> lock(mutex);
      for (const auto& packet : calculator.FromPc(bytes)) device.SendPacket(packet);
    };
  }

  // A shown, active window on the calculator's port, its status texts
  // recorded in `statuses`.
  std::unique_ptr<TMainForm> ActiveForm() {
    auto link = std::make_unique<CountingLink>();
    backend = link.get();
    return ActiveFormRecordingStatuses(std::move(link));
  }

  int ScreensSent() {
    std::lock_guard<std::mutex> lock(mutex);
    return calculator.ScreensSent();
  }

  FakeUsbFarEnd device{0xe004};
  std::mutex mutex;
  TitaniumCalculator calculator{TitaniumPattern(), FakeUsbFarEnd::kPacketSize};
  CountingLink* backend = nullptr;  // the window's
};

TEST_F(DirectLinkWindowTest, F5ShowsTheTitaniumsScreenInTheTopLeft) {
  const auto form = ActiveForm();
  statuses.clear();
  GetScreen(*form);
  EXPECT_EQ(form->Image->ToPicture(), TitaniumPicture(TitaniumPattern(), 160, 100));
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Requesting the screen...Done"}));
  EXPECT_EQ(ScreensSent(), 1);
}

// The list's one entry is named after the calculator, once the link knows
// which it is; nothing calls it LPT1.
TEST_F(DirectLinkWindowTest, TheEntryIsNamedAfterTheCalculator) {
  const auto form = ActiveForm();
  ASSERT_EQ(form->ComboBox->count(), 1);
  EXPECT_EQ(form->ComboBox->itemText(0), "TI-89 Titanium (USB)");
  EXPECT_EQ(form->ComboBox->itemData(0, Qt::ToolTipRole).toString(), "TI-89 Titanium (USB)");
  EXPECT_EQ(form->StatusBar->toolTip(), "Using the TI-89 Titanium on USB");
  EXPECT_GE(form->ComboBox->view()->minimumWidth(),
            form->ComboBox->fontMetrics().horizontalAdvance(QStringLiteral("TI-89 Titanium (USB)")))
      << "the list it opens shows the name whole";
}

// A model that has no such port: nothing is asked, the picture stays.
TEST_F(DirectLinkWindowTest, AModelWithoutThisPortIsNotAsked) {
  const auto form = ActiveForm();
  form->Model = CalculatorModel::kVoyage200;
  form->SetPixel(3, 4, 0x000000);
  const Picture before = form->Image->ToPicture();
  statuses.clear();
  GetScreen(*form);
  EXPECT_EQ(form->Image->ToPicture(), before);
  ASSERT_FALSE(statuses.isEmpty());
  EXPECT_EQ(statuses.front(), "Requesting the screen...");
  // Why, in the words the command line prints, until the next thing happens.
  EXPECT_TRUE(statuses.back().startsWith("the Voyage 200 has no USB port of its own"))
      << statuses.back().toStdString();
  EXPECT_EQ(ScreensSent(), 0);
}

// No grey transfer comes this way: each tick sleeps on the port, the
// reception cycle, which would look for a byte, never runs, and the status
// bar says the screen comes on F5 instead of waiting for a transfer.
TEST_F(DirectLinkWindowTest, TheWaitingWindowSleepsOnThePort) {
  const auto form = ActiveForm();
  // A bound for a stalled machine, not a measure.
  for (int round = 0; round < 30000 && backend->waits < 5; ++round) QTest::qWait(10);
  ASSERT_GE(backend->waits, 5);
  EXPECT_EQ(backend->receives, 0);
  EXPECT_EQ(form->StatusText(), "Press F5 for the TI-89 Titanium's screen");
}

// A TI-84 Plus CE on its own port: F5 shows its 320 x 240 screen whole, in
// its colours, the window grown to hold it.
TEST_F(WindowTest, F5ShowsATi84PlusCesColourScreenWhole) {
  RouteCalculatorLibraryLog(false);
  const UsbCalculatorEnd end = DusbCalculatorEnds()[4];
  ASSERT_EQ(end.name, "TI-84 Plus CE");
  CalculatorOnUsbPort<DusbCalculator> port(end.identity, DusbParameters(end));
  const auto form = ActiveFormRecordingStatuses(std::make_unique<DirectLink>(IdentifyingUsbPort()));
  statuses.clear();
  GetScreen(*form);
  EXPECT_TRUE(form->Image->ToPicture() == ScreenPicture(end.screen));
  EXPECT_EQ(form->Image->AreaSize(), QSize(320, 240));
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Requesting the screen...Done"}));
}

// A classic TI-Nspire on its own port: F5 shows its 320 x 240 screen whole,
// each of its sixteen levels a grey.
TEST_F(WindowTest, F5ShowsANspiresGreyScreenWhole) {
  RouteCalculatorLibraryLog(false);
  const NspireEnd end = NspireEnds()[0];
  ASSERT_EQ(end.screen.format, PixelFormat::kGrey4);
  CalculatorOnUsbPort<NspireCalculator> port(end.identity, end.screen, end.productName);
  const auto form = ActiveFormRecordingStatuses(std::make_unique<DirectLink>(IdentifyingUsbPort()));
  statuses.clear();
  GetScreen(*form);
  Picture greys(320, 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint8_t both = end.screen.bytes[static_cast<size_t>(y * 160 + x / 2)];
      greys.At(x, y) = (x % 2 == 0 ? both >> 4 : both & 0x0F) * 0x111111u;
    }
  EXPECT_TRUE(form->Image->ToPicture() == greys);
  EXPECT_EQ(form->Image->AreaSize(), QSize(320, 240));
  EXPECT_EQ(statuses, (QStringList{"Requesting the screen...", "Requesting the screen...Done"}));
  EXPECT_EQ(port.Fault(), "");
}

}  // namespace

}  // namespace lumigrab
